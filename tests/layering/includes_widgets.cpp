/*
 * Depends on Qt Widgets alone: a default-built, never-shown QWidget is not visible, so the
 * function returns 0.
 */
#include <QtWidgets/QWidget>

int layerCheckWidgets() { return QWidget().isVisible() ? 1 : 0; }
