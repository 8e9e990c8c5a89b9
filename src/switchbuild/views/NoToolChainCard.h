#pragma once

#include "switchbuild/views/PageParts.h"

namespace quelm {

// What the Switch build page and the Switch section of Essentials show on a system without the tool
// chain a native Switch build needs: that the build is not available here, and why, once. It offers
// nothing to press: there is nothing to install for it.
class NoToolChainCard : public RoundedCard {
    Q_OBJECT
public:
    explicit NoToolChainCard(QWidget* parent = nullptr);
};

} // namespace quelm
