// Placed before Qt's own headers on the include path of every model target. Every Qt Widgets header
// includes this file first, so a Widgets include in model code stops the build here.
#error "Model code cannot include Qt Widgets: put widgets in the subsystem's views/ folder"
