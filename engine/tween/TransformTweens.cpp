// The Transform conveniences of Tweens.h: getters and setters on a transform, bound to its game
// object's life.
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tweens.h"

namespace qv::tween {
namespace {

// The transform must have a game object, as the pointer is used without a test. The token is weak,
// so a running tween doesn't keep the object alive.
std::weak_ptr<void> tokenOf(const Transform& t) {
  return t.gameObject()->lifeToken();
}

using Read = Vec3 (Transform::*)() const;
using Write = void (Transform::*)(Vec3);

// The lambdas hold a plain pointer to the transform. What protects them is the token passed along:
// Tween checks its target before it renders and kills itself once that has expired.
TweenHandle vectorTween(Transform& t, Read read, Write write, Vec3 to, float duration) {
  Transform* p = &t;
  return tween::to([p, read] { return (p->*read)(); },
                   [p, write](const Vec3& v) { (p->*write)(v); }, to, duration, tokenOf(t));
}

// One axis (0 x, 1 y, 2 z) of a vector property; the others are read back at every step.
TweenHandle axisTween(Transform& t, Read read, Write write, int axis, float to, float duration) {
  Transform* p = &t;
  // Any axis other than 0 or 1 reads and writes z.
  auto get = [p, read, axis] {
    Vec3 v = (p->*read)();
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
  };
  auto set = [p, read, write, axis](const float& value) {
    // Reading the whole vector again lets tweens on different axes run side by side. If moveX is
    // writing x = 3 while moveY has just brought y to 6, this writes (3, 6) and not the y from
    // when moveX began.
    Vec3 v = (p->*read)();
    (axis == 0 ? v.x : axis == 1 ? v.y : v.z) = value;
    (p->*write)(v);
  };
  return tween::to(get, set, to, duration, tokenOf(t));
}

// The current value isn't part of points; PathTween puts it in front when the tween starts.
TweenHandle pathTween(Transform& t, Read read, Write write, std::vector<Vec3> points,
                      float duration) {
  Transform* p = &t;
  return tween::path([p, read] { return (p->*read)(); },
                     [p, write](const Vec3& v) { (p->*write)(v); }, std::move(points), duration,
                     tokenOf(t));
}

// The value read at the start is the centre of the shake and is written back at the end, so
// another tween on the same property is overwritten while this one runs.
TweenHandle shakeTween(Transform& t, Read read, Write write, float duration,
                       const ShakeOptions& options) {
  Transform* p = &t;
  return tween::shake([p, read] { return (p->*read)(); },
                      [p, write](const Vec3& v) { (p->*write)(v); }, duration, options, tokenOf(t));
}

// Each reader has to be used with the writer of the same space. Mixing the world and local pairs
// would take the start from one space and write the result in another.
constexpr Read kPos = &Transform::position;
constexpr Write kSetPos = &Transform::setPosition;
constexpr Read kLocalPos = &Transform::localPosition;
constexpr Write kSetLocalPos = &Transform::setLocalPosition;
constexpr Read kScale = &Transform::localScale;
constexpr Write kSetScale = &Transform::setLocalScale;
// Angles are handed on as three plain numbers; nothing here picks the shorter way round.
constexpr Read kEuler = &Transform::eulerAngles;
constexpr Write kSetEuler = &Transform::setEulerAngles;
constexpr Read kLocalEuler = &Transform::localEulerAngles;
constexpr Write kSetLocalEuler = &Transform::setLocalEulerAngles;

}  // namespace

// The moves differ in the accessor pair and, for a single axis, in the index they pass on.
TweenHandle move(Transform& t, Vec3 to, float d) {
  return vectorTween(t, kPos, kSetPos, to, d);
}
TweenHandle moveX(Transform& t, float to, float d) {
  return axisTween(t, kPos, kSetPos, 0, to, d);
}
TweenHandle moveY(Transform& t, float to, float d) {
  return axisTween(t, kPos, kSetPos, 1, to, d);
}
TweenHandle moveZ(Transform& t, float to, float d) {
  return axisTween(t, kPos, kSetPos, 2, to, d);
}
TweenHandle localMove(Transform& t, Vec3 to, float d) {
  return vectorTween(t, kLocalPos, kSetLocalPos, to, d);
}
TweenHandle localMoveX(Transform& t, float to, float d) {
  return axisTween(t, kLocalPos, kSetLocalPos, 0, to, d);
}
TweenHandle localMoveY(Transform& t, float to, float d) {
  return axisTween(t, kLocalPos, kSetLocalPos, 1, to, d);
}
TweenHandle localMoveZ(Transform& t, float to, float d) {
  return axisTween(t, kLocalPos, kSetLocalPos, 2, to, d);
}

// One number scales all three axes, z included, unlike the one-number shakeScale, which leaves z
// still.
TweenHandle scale(Transform& t, float to, float d) {
  return vectorTween(t, kScale, kSetScale, {to, to, to}, d);
}
TweenHandle scale(Transform& t, Vec3 to, float d) {
  return vectorTween(t, kScale, kSetScale, to, d);
}
TweenHandle scaleX(Transform& t, float to, float d) {
  return axisTween(t, kScale, kSetScale, 0, to, d);
}
TweenHandle scaleY(Transform& t, float to, float d) {
  return axisTween(t, kScale, kSetScale, 1, to, d);
}
TweenHandle scaleZ(Transform& t, float to, float d) {
  return axisTween(t, kScale, kSetScale, 2, to, d);
}

// A single angle turns about z and leaves the x and y angles as they are read at each step.
TweenHandle rotate(Transform& t, float z, float d) {
  return axisTween(t, kEuler, kSetEuler, 2, z, d);
}
TweenHandle rotate(Transform& t, Vec3 degrees, float d) {
  return vectorTween(t, kEuler, kSetEuler, degrees, d);
}
TweenHandle localRotate(Transform& t, float z, float d) {
  return axisTween(t, kLocalEuler, kSetLocalEuler, 2, z, d);
}
TweenHandle localRotate(Transform& t, Vec3 degrees, float d) {
  return vectorTween(t, kLocalEuler, kSetLocalEuler, degrees, d);
}

// Each waypoint is in the space of the accessor pair: world here, local in localPath.
TweenHandle path(Transform& t, std::vector<Vec3> waypoints, float d) {
  return pathTween(t, kPos, kSetPos, std::move(waypoints), d);
}
TweenHandle localPath(Transform& t, std::vector<Vec3> waypoints, float d) {
  return pathTween(t, kLocalPos, kSetLocalPos, std::move(waypoints), d);
}

// One strength shakes x and y only. The zero for z makes each z offset zero, so depth keeps its
// starting value.
TweenHandle shakePosition(Transform& t, float d, float strength, int vibrato, float randomness,
                          bool snapping, bool fadeOut) {
  return shakePosition(t, d, Vec3{strength, strength, 0}, vibrato, randomness, snapping, fadeOut);
}
TweenHandle shakePosition(Transform& t, float d, Vec3 strength, int vibrato, float randomness,
                          bool snapping, bool fadeOut) {
  // Shakes the local position, so a parent can go on moving meanwhile. The braces fill
  // ShakeOptions by position: keep the order, since swapping the two flags at the end would still
  // compile.
  return shakeTween(t, kLocalPos, kSetLocalPos, d,
                    {strength, vibrato, randomness, snapping, fadeOut});
}
// One strength goes to z, in degrees, so x and y keep their starting angles.
TweenHandle shakeRotation(Transform& t, float d, float strength, int vibrato, float randomness,
                          bool fadeOut) {
  return shakeRotation(t, d, Vec3{0, 0, strength}, vibrato, randomness, fadeOut);
}
TweenHandle shakeRotation(Transform& t, float d, Vec3 strength, int vibrato, float randomness,
                          bool fadeOut) {
  // Snapping is fixed to false, so the written angles aren't rounded to whole numbers.
  return shakeTween(t, kLocalEuler, kSetLocalEuler, d,
                    {strength, vibrato, randomness, false, fadeOut});
}
TweenHandle shakeScale(Transform& t, float d, float strength, int vibrato, float randomness,
                       bool fadeOut) {
  return shakeScale(t, d, Vec3{strength, strength, 0}, vibrato, randomness, fadeOut);
}
TweenHandle shakeScale(Transform& t, float d, Vec3 strength, int vibrato, float randomness,
                       bool fadeOut) {
  // The offsets are added to the scale, not multiplied: strength 0.2 on a scale of 1 stays within
  // 0.8 to 1.2.
  return shakeTween(t, kScale, kSetScale, d, {strength, vibrato, randomness, false, fadeOut});
}

// The match is on the game object's token, not on the transform or a property, so tweens of other
// values bound to the same object are included.
int killTweensOf(const Transform& t, bool complete) {
  return killTweensOf(tokenOf(t), complete);
}
int killTweensOf(const Object& object, bool complete) {
  return killTweensOf(object.lifeToken(), complete);
}

}  // namespace qv::tween
