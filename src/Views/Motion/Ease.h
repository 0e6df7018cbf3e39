#pragma once

#include "Model/AnimationSpec.h"

#include <QEasingCurve>

// The standard cubic timing curves as Bézier segments of QEasingCurve: ease-in (0.42, 0, 1, 1),
// ease-out (0, 0, 0.58, 1) and ease-in-out (0.42, 0, 0.58, 1). Qt's own InQuad/OutCubic… family are
// other curves. GUI thread only.
namespace Ease {

// The curve of a curve kind; the linear curve for the other kinds.
const QEasingCurve &curve(AnimationSpec::Kind kind);

// The curve's value at progress p: 0 up to 0, exactly 1 from 1 on.
double value(AnimationSpec::Kind kind, double progress);

// The curve's slope (change of value per unit of progress) at progress p; 0 outside (0, 1).
double slope(AnimationSpec::Kind kind, double progress);

} // namespace Ease
