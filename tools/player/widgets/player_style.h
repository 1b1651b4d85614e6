// The player's look: a dark Fusion palette and a few style rules in the
// colours of the viewer's skin, so that both read as one product.
#pragma once

class QApplication;

namespace travik::player {

void ApplyPlayerStyle(QApplication& app);

}  // namespace travik::player
