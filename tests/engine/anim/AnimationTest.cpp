/*
 * Exercises skeletal animation from JSON text to finished quads. figure() parses one small
 * description into shared data; a Skeleton made from it holds the current pose, and an
 * AnimationState holds the track of playing and queued entries. Time moves in two stages: update()
 * advances the track and raises notifications, then apply() writes the pose for that moment into
 * the skeleton. After a bone changes, updateWorldTransform() must run before world positions are
 * read. TrackLog turns notifications into text, so the track tests can compare whole sequences,
 * order included.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/anim/AnimationState.h"
#include "engine/anim/Skeleton.h"
#include "engine/anim/SkeletonData.h"

namespace {

using qv::AnimationState;
using qv::Skeleton;
using qv::SkeletonData;

// A small figure: root -> body -> head, three slots, two level skins and a few animations whose
// durations are exact binary fractions so pass boundaries compare exactly.
const char* kFigure = R"({
  "format": 1, "name": "figure", "atlas": "figure",
  "bones": [
    {"name": "root"},
    {"name": "body", "parent": "root", "y": 1},
    {"name": "head", "parent": "body", "x": 1, "rotation": 90}
  ],
  "slots": [
    {"name": "head", "bone": "head", "attachment": "head", "order": 1},
    {"name": "body", "bone": "body", "attachment": "body", "color": "FF000080"},
    {"name": "shadow", "bone": "root", "attachment": "shadow"}
  ],
  "skins": {
    "default": {"shadow": {"shadow": {"region": "figure/shadow", "width": 2, "height": 0.5}}},
    "lvl1": {
      "body": {"body": {"region": "figure/body_1", "width": 1, "height": 2}},
      "head": {"head": {"region": "figure/head_1", "width": 1, "height": 1},
               "head_open": {"region": "figure/head_open_1", "width": 1, "height": 1}}
    },
    "lvl2": {
      "body": {"body": {"region": "figure/body_2", "width": 1, "height": 2}},
      "head": {"head": {"region": "figure/head_2", "width": 1, "height": 1}}
    }
  },
  "events": {"hit": {"int": 7, "string": "base"}, "step": {}},
  "animations": {
    "attack": {
      "duration": 1,
      "bones": {"body": {"translate": [{"time": 0, "x": 0}, {"time": 0.5, "x": 2}],
                         "rotate": [{"time": 0, "angle": 0},
                                    {"time": 0.5, "angle": 30, "curve": "stepped"},
                                    {"time": 1, "angle": 90}]}},
      "slots": {"head": {"attachment": [{"time": 0.25, "name": "head_open"}],
                         "color": [{"time": 0, "color": "FFFFFFFF"},
                                   {"time": 1, "color": "000000FF"}]}},
      "events": [{"time": 0.25, "name": "hit", "int": 1}, {"time": 0.75, "name": "hit"}]
    },
    "normal": {"duration": 1, "events": [{"time": 0, "name": "step"}]},
    "idle": {"duration": 0.5}
  }
})";

// Parses the text afresh on each call, so two calls give separate data objects. The EXPECT prints
// the parse error but does not stop the test, so a caller can still receive null.
std::shared_ptr<const SkeletonData> figure() {
  std::string error;
  auto data = SkeletonData::loadFromJson(kFigure, &error);
  EXPECT_TRUE(data) << error;
  return data;
}

// Records every notification as "kind:name@time" (time = the entry's track time then).
class TrackLog {
 public:
  // The listeners capture this, so the log must stay at the same address and outlive the
  // notifications. The helper is captured by copy because it is a local of the constructor and is
  // gone when they run.
  explicit TrackLog(AnimationState& state) {
    auto at = [](const qv::TrackEntry& e) {
      char buf[32];
      // %g drops trailing zeros, which is why the expected lines read "@1" and "@0.25". Times that
      // are not short binary fractions would make these strings fragile.
      std::snprintf(buf, sizeof buf, "@%g", e.trackTime);
      return e.name() + buf;
    };
    state.onStart([this, at](const qv::TrackEntry& e) { lines.push_back("start:" + at(e)); });
    state.onComplete([this, at](const qv::TrackEntry& e) { lines.push_back("complete:" + at(e)); });
    // The end line carries no time, unlike the other kinds, so expected sequences spell it
    // "end:idle".
    state.onEnd([this, at](const qv::TrackEntry& e) { lines.push_back("end:" + e.name()); });
    state.onEvent([this, at](const qv::TrackEntry& e, const qv::EventData& ev) {
      lines.push_back(ev.name + ":" + at(e));
    });
  }
  // Empties the log as it reads it, so a second call returns just what was recorded since the
  // first.
  std::vector<std::string> take() {
    auto out = lines;
    lines.clear();
    return out;
  }
  std::vector<std::string> lines;
};

using Lines = std::vector<std::string>;

TEST(SkeletonDataTest, BadInputIsRefusedWithAPlace) {
  struct Case {
    const char* json;
    const char* expect;
  } cases[] = {
      {"{nope", "not valid JSON"},
      {"[]", "must be a JSON object"},
      {R"({"bones": []})", "at least one bone"},
      {R"({"format": 2, "bones": [{"name": "r"}]})", "unsupported format"},
      {R"({"bones": [{"name": "r"}, {"name": "a", "parent": "b"}, {"name": "b", "parent": "r"}]})",
       "bones[1]: parent \"b\""},
      {R"({"bones": [{"name": "r"}, {"name": "r", "parent": "r"}]})", "appears twice"},
      {R"({"bones": [{"name": "r"}, {"name": "a"}]})", "only the first bone"},
      {R"({"bones": [{"name": "r", "x": "1"}]})", "bones[0]: \"x\" must be a number"},
      {R"({"bones": [{"name": "r"}], "slots": [{"name": "s", "bone": "q"}]})",
       "slots[0]: bone \"q\""},
      {R"({"bones": [{"name": "r"}], "slots": [{"name": "s", "bone": "r", "color": "GG0000"}]})",
       "not hexadecimal"},
      {R"({"bones": [{"name": "r"}], "slots": [{"name": "s", "bone": "r"}],
           "skins": {"a": {"s": {"x": {"region": "q", "width": 0, "height": 1}}}}})",
       "skins.a.s.x: width and height"},
      {R"({"bones": [{"name": "r"}], "skins": {"a": {"nope": {}}}})", "slot \"nope\""},
      {R"({"bones": [{"name": "r"}], "animations": {"a": {"bones": {"r": {"rotate":
           [{"time": 1}, {"time": 0.5}]}}}}})",
       "animations.a.bones.r.rotate[1]: time goes backwards"},
      {R"({"bones": [{"name": "r"}], "animations": {"a": {"bones": {"r": {"rotate":
           [{"time": 0, "curve": "bezier"}]}}}}})",
       "unknown curve"},
      {R"({"bones": [{"name": "r"}], "animations": {"a": {"events": [{"time": 0, "name": "x"}]}}})",
       "event \"x\" is not declared"},
      {R"({"bones": [{"name": "r"}], "animations": {"a": {"bones": {"zz": {}}}}})",
       "bone \"zz\" does not exist"},
  };
  // A refusal has two parts: the result is null, and the message contains the expected fragment,
  // which for many cases is the path of the faulty element, such as "bones[1]". The rest of the
  // wording is free to change.
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(SkeletonData::loadFromJson(c.json, &error)) << c.json;
    EXPECT_NE(error.find(c.expect), std::string::npos) << "got: " << error;
  }
  std::string error;
  // A file that cannot be opened takes the same route as bad text: null plus a message.
  EXPECT_FALSE(SkeletonData::loadFromFile("/nonexistent/skeleton.json", &error));
  EXPECT_FALSE(error.empty());
}

TEST(SkeletonDataTest, DefaultsDurationAndEventValues) {
  auto data = figure();
  ASSERT_TRUE(data);
  EXPECT_FLOAT_EQ(data->findAnimation("attack")->duration, 1.f);
  const auto& events = data->findAnimation("attack")->events;
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].event.intValue, 1);  // overridden by the key
  EXPECT_EQ(events[1].event.intValue, 7);  // declared default
  EXPECT_EQ(events[1].event.stringValue, "base");
  // Draw order: by "order", then file order.
  EXPECT_EQ(data->drawOrder(), (std::vector<int>{1, 2, 0}));
  std::string error;
  auto noDuration = SkeletonData::loadFromJson(
      R"({"bones": [{"name": "r"}], "animations": {"a": {"bones": {"r": {"rotate":
          [{"time": 0}, {"time": 0.7}]}}}}})",
      &error);
  ASSERT_TRUE(noDuration) << error;
  // Without a "duration" the animation lasts until its latest key, here the one at 0.7.
  EXPECT_FLOAT_EQ(noDuration->findAnimation("a")->duration, 0.7f);
}

TEST(SkeletonTest, WorldTransformsFollowTheHierarchy) {
  Skeleton sk(figure());
  sk.updateWorldTransform();
  // head sits 1 unit along body's x axis; body is at (0, 1); head itself is turned 90 degrees.
  qv::Vec2 head = sk.bones()[2].world.translation();
  EXPECT_NEAR(head.x, 1, 1e-5);
  EXPECT_NEAR(head.y, 1, 1e-5);
  sk.bones()[1].rotation = 90;  // turn the body: the head swings up above it
  sk.updateWorldTransform();
  head = sk.bones()[2].world.translation();
  // The head's offset (1, 0) turned by the body's 90 degrees becomes (0, 1); added to the body's
  // position (0, 1) that gives (0, 2).
  EXPECT_NEAR(head.x, 0, 1e-5);
  EXPECT_NEAR(head.y, 2, 1e-5);
  float turned = sk.bones()[2].world.rotationDegrees() * 3.14159265f / 180;
  // The body's 90 and the head's own 90 add up to 180 degrees. Comparing the cosine accepts both
  // 180 and -180, which are the same direction.
  EXPECT_NEAR(std::cos(turned), -1, 1e-5);
}

TEST(SkeletonTest, SkinsSwapAttachmentsAndFallBackToDefault) {
  Skeleton sk(figure());
  // The corners checked below are in world space, so the bones need their world transforms first.
  // Once is enough here, because changing skins moves no bone.
  sk.updateWorldTransform();
  std::vector<qv::SkeletonQuad> quads;
  sk.collectQuads(quads);
  // No skin yet: only the default skin's shadow can show.
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_EQ(*quads[0].region, "figure/shadow");

  ASSERT_TRUE(sk.setSkin("lvl1"));
  quads.clear();
  sk.collectQuads(quads);
  ASSERT_EQ(quads.size(), 3u);
  // Quads come out in draw order, not slot order: body and shadow share the default order and keep
  // their file order, while head has order 1 and comes last.
  EXPECT_EQ(*quads[0].region, "figure/body_1");
  EXPECT_FLOAT_EQ(quads[0].color.r, 1.f);
  // The slot colour FF000080 ends in alpha 0x80, which is 128 of 255, or about 0.502.
  EXPECT_NEAR(quads[0].color.a, 128 / 255.f, 1e-6);
  EXPECT_EQ(*quads[1].region, "figure/shadow");
  EXPECT_EQ(*quads[2].region, "figure/head_1");
  // The body (1 x 2) is centred on its bone at (0, 1).
  EXPECT_NEAR(quads[0].corners[0].x, -0.5, 1e-5);
  // Corner 0 is the lower left one and corner 2 lies diagonally opposite, so a height of 2 around
  // y = 1 runs from 0 to 2.
  EXPECT_NEAR(quads[0].corners[0].y, 0, 1e-5);
  EXPECT_NEAR(quads[0].corners[2].y, 2, 1e-5);

  ASSERT_TRUE(sk.setSkin("lvl2"));
  quads.clear();
  sk.collectQuads(quads);
  EXPECT_EQ(*quads[0].region, "figure/body_2");
  EXPECT_EQ(*quads[2].region, "figure/head_2");

  // A skin name that does not exist is refused and leaves the current skin in place.
  EXPECT_FALSE(sk.setSkin("lvl9"));
  EXPECT_EQ(sk.skinName(), "lvl2");
  // An attachment the skin lacks shows nothing rather than another skin's picture.
  ASSERT_TRUE(sk.setAttachment("head", "head_open"));
  // Slot 0 is the head. Setting "head_open" succeeds although lvl2 has no picture for it, since
  // lvl1 declares one; the lookup then finds nothing in lvl2 or in the default skin and gives
  // null.
  EXPECT_EQ(sk.attachmentFor(0), nullptr);
}

TEST(SkeletonTest, KeysBlendOrStepAndSetupPoseRestores) {
  auto data = figure();
  Skeleton sk(data);
  sk.setSkin("lvl1");
  AnimationState state(data);
  state.setAnimation("attack", false);
  // At 0.25 the body is half-way to its key at 0.5, so x is 1 and the angle 15, while red has
  // fallen a quarter to 0.75. The stepped key holds 30 degrees until the key at 1 sets 90. Past
  // their last key values hold, so 5.0 gives the same pose as 1.0.
  struct Case {
    float time, bodyX, rotation;
    const char* head;
    float headRed;
  } cases[] = {
      {0.0f, 0.0f, 0, "head", 1.0f},       {0.25f, 1.0f, 15, "head_open", 0.75f},
      {0.5f, 2.0f, 30, "head_open", 0.5f}, {0.75f, 2.0f, 30, "head_open", 0.25f},
      {1.0f, 2.0f, 90, "head_open", 0.0f}, {5.0f, 2.0f, 90, "head_open", 0.0f},
  };
  // The table holds absolute times but update() takes a difference, so the last time reached is
  // kept here. The rows must therefore stay in ascending order.
  float now = 0;
  for (const auto& c : cases) {
    state.update(c.time - now);
    now = c.time;
    // update() moves only the track; the skeleton keeps its old pose until apply() writes the new
    // one.
    state.apply(sk);
    SCOPED_TRACE(c.time);
    EXPECT_NEAR(sk.bones()[1].x, c.bodyX, 1e-5);
    EXPECT_NEAR(sk.bones()[1].y, 1, 1e-5);  // set-up value plus nothing
    EXPECT_NEAR(sk.bones()[1].rotation, c.rotation, 1e-4);
    // Before the first attachment key at 0.25 the slot still shows its set-up attachment, "head".
    EXPECT_EQ(sk.slots()[0].attachment, c.head);
    EXPECT_NEAR(sk.slots()[0].color.r, c.headRed, 1e-5);
  }
  // Slots and bones are restored by separate calls: this one brings back attachment and colour,
  // and the bones need the call further down.
  sk.setSlotsToSetupPose();
  EXPECT_EQ(sk.slots()[0].attachment, "head");
  EXPECT_FLOAT_EQ(sk.slots()[0].color.r, 1.f);
  sk.setBonesToSetupPose();
  EXPECT_FLOAT_EQ(sk.bones()[1].x, 0.f);
  EXPECT_FLOAT_EQ(sk.bones()[1].rotation, 0.f);
}

// The same looping play-through, fed as many small steps, one huge step, or steps that straddle
// the loop boundary, must give the same notifications in the same order.
TEST(AnimationStateTest, EventsFireOncePerPassWhateverTheStepSize) {
  // Track time runs on across passes, so the second pass reports its hits at 1.25 and 1.75. A
  // listener sees the time of the event itself, not the end of the step, or the single step of 2.5
  // would report every line at @2.5.
  const Lines expected = {
      "start:attack@0",  "hit:attack@0.25", "hit:attack@0.75",   "complete:attack@1",
      "hit:attack@1.25", "hit:attack@1.75", "complete:attack@2", "hit:attack@2.25",
  };
  // Each plan adds up to 2.5, for example 0.875 + 0.5 + 1.125. That is past the hit at 2.25 but
  // short of the one at 2.75, so the expected list ends there.
  std::vector<std::vector<float>> plans = {
      std::vector<float>(20, 0.125f),  // exact small steps to 2.5
      {2.5f},                          // one large step over two whole passes
      {0.875f, 0.5f, 1.125f},          // steps that cross the loop boundaries
  };
  for (const auto& plan : plans) {
    AnimationState state(figure());
    TrackLog log(state);
    state.setAnimation("attack", true);
    for (float dt : plan)
      state.update(dt);
    EXPECT_EQ(log.take(), expected) << "steps: " << plan.size();
    EXPECT_EQ(state.current()->completedPasses, 2);
  }
}

TEST(AnimationStateTest, NonLoopingEntryCompletesOnceAndHolds) {
  AnimationState state(figure());
  TrackLog log(state);
  state.setAnimation("attack", false);
  state.update(0.5f);
  // This step runs from 0.5 to 3.5 and so crosses the hit at 0.75 and the end at 1. The next one
  // starts beyond the end and must add nothing.
  state.update(3.f);
  state.update(3.f);
  EXPECT_EQ(log.take(),
            (Lines{"start:attack@0", "hit:attack@0.25", "hit:attack@0.75", "complete:attack@1"}));
  // A finished entry that does not loop stays current until something replaces it or clears the
  // track.
  EXPECT_EQ(state.currentAnimationName(), "attack");
}

TEST(AnimationStateTest, QueuedEntriesStartAfterTheCurrentOnePlusDelay) {
  struct Case {
    const char* first;
    bool firstLoops;
    float queueAt;  // time of the addAnimation call
    float delay;
    float switchAt;  // when "idle" must take over
  } cases[] = {
      {"attack", false, 0.0f, 0.0f, 1.0f},   // after the animation's end
      {"attack", false, 0.0f, 0.5f, 1.5f},   // holds the last frame during the delay
      {"attack", false, 2.0f, 0.25f, 2.0f},  // already finished and waited: at once
      {"normal", true, 0.25f, 0.0f, 1.0f},   // end of the loop pass in progress
      {"normal", true, 1.5f, 0.0f, 2.0f},    // ... which may be a later pass
      {"normal", true, 1.5f, 0.25f, 2.25f},  // plus the delay, looping on meanwhile
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.first) + " queued at " + std::to_string(c.queueAt));
    AnimationState state(figure());
    TrackLog log(state);
    state.setAnimation(c.first, c.firstLoops);
    state.update(c.queueAt);
    // The entry waits for the end of the current pass plus the delay. "normal" queued at 1.5 is in
    // its second pass, which ends at 2, so a delay of 0.25 gives 2.25. When that moment has
    // already passed, as for "attack" queued at 2, the switch comes at once.
    ASSERT_TRUE(state.addAnimation("idle", true, c.delay));
    // A sixteenth of a second is exact in binary and divides all the times in the table, so the
    // sum in now gathers no rounding error.
    const float step = 0.0625f;
    float now = c.queueAt;
    // The limit of 10 seconds turns a switch that never comes into a failed check instead of an
    // endless loop.
    while (state.currentAnimationName() != "idle" && now < 10) {
      state.update(step);
      now += step;
    }
    ASSERT_EQ(state.currentAnimationName(), "idle");
    // Whatever the step, the time beyond the switch is carried into the new entry.
    EXPECT_NEAR(now - state.current()->trackTime, c.switchAt, 1e-5);
    auto lines = log.take();
    // Guards the index below: with fewer than two lines, size() - 2 would wrap round to a huge
    // unsigned number.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "end:" + std::string(c.first));
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // and the time after "@" is left unchecked.
    EXPECT_EQ(lines.back().rfind("start:idle@", 0), 0u);
  }
}

TEST(AnimationStateTest, QueueChainAndEmptyTrack) {
  AnimationState state(figure());
  TrackLog log(state);
  ASSERT_TRUE(state.addAnimation("idle", false, 0.25f));  // empty track: waits 0.25 s
  // Follows the queued "idle", not the empty track: a new entry is timed from the end of the last
  // one queued before it.
  ASSERT_TRUE(state.addAnimation("attack", false, 0));
  ASSERT_TRUE(state.addAnimation("normal", true, 0.5f));
  state.update(0.125f);
  EXPECT_EQ(state.currentAnimationName(), "");
  // 0.25 wait + 0.5 idle + 1 attack + 0.5 delay = 2.25, then 0.25 into normal.
  state.update(2.375f);
  EXPECT_EQ(state.currentAnimationName(), "normal");
  EXPECT_NEAR(state.current()->trackTime, 0.25f, 1e-5);
  // All these lines come from the second update, which runs through three entries in one call. The
  // half second that "attack" holds its last frame leaves no line, and an event keyed at 0 fires
  // right after the start of its entry.
  EXPECT_EQ(log.take(), (Lines{"start:idle@0", "complete:idle@0.5", "end:idle", "start:attack@0",
                               "hit:attack@0.25", "hit:attack@0.75", "complete:attack@1",
                               "end:attack", "start:normal@0", "step:normal@0"}));
  // An unknown name gives null and disturbs nothing, even through setAnimation(), which would
  // otherwise replace the current entry.
  EXPECT_EQ(state.addAnimation("nope", true, 0), nullptr);
  EXPECT_EQ(state.setAnimation("nope", true), nullptr);
  EXPECT_EQ(state.currentAnimationName(), "normal");
}

TEST(AnimationStateTest, SetReplacesAtOnceAndDropsTheQueue) {
  AnimationState state(figure());
  TrackLog log(state);
  state.setAnimation("normal", true);
  state.addAnimation("idle", true, 0);
  state.update(0.5f);
  // "normal" is cut off half-way through its pass, so it gets an end line but no complete line.
  state.setAnimation("attack", false);
  state.update(0.25f);
  // Long enough for "attack" to finish and a queued "idle" to take over, had the queue survived
  // the call to setAnimation().
  state.update(5.f);
  EXPECT_EQ(state.currentAnimationName(), "attack");
  // Clearing ends the current entry as well, which gives the final "end:attack".
  state.clearTrack();
  EXPECT_EQ(state.currentAnimationName(), "");
  EXPECT_EQ(log.take(),
            (Lines{"start:normal@0", "step:normal@0", "end:normal", "start:attack@0",
                   "hit:attack@0.25", "hit:attack@0.75", "complete:attack@1", "end:attack"}));
}

// A figure that plays a move a given number of extra times and then goes back to standing,
// driven entirely from the completion notification.
TEST(AnimationStateTest, ListenersMayChangeTheTrackWhileItPlays) {
  auto data = figure();
  AnimationState state(data);
  TrackLog log(state);
  int remaining = 1;
  state.onComplete([&](const qv::TrackEntry& e) {
    // "normal" loops and so completes again and again. Without this exit, each of its passes would
    // queue one more "normal".
    if (e.name() == "normal") return;
    if (remaining == 0) {
      // Called while "attack" is completing, so with no delay the queued entry follows straight on
      // from the last play.
      state.addAnimation("normal", true, 0);
    } else {
      --remaining;
      state.setAnimation(e.name(), false);
    }
  });
  state.setAnimation("attack", false);
  for (int i = 0; i < 40; ++i)
    state.update(0.125f);
  EXPECT_EQ(state.currentAnimationName(), "normal");
  auto lines = log.take();
  int hits = 0, attackCompletes = 0;
  for (const auto& l : lines) {
    hits += l.rfind("hit:", 0) == 0;
    attackCompletes += l.rfind("complete:attack", 0) == 0;
  }
  // One first play and one repeat, with two hits in each. Forty steps of 0.125 make 5 seconds,
  // enough for both plays and a few passes of "normal".
  EXPECT_EQ(hits, 4);
  EXPECT_EQ(attackCompletes, 2);
  // An end listener that puts something else on the track wins over the entry being started.
  AnimationState other(data);
  // Starting "attack" ends "normal", and this listener then sets "idle" from inside that call. The
  // name test keeps it from reacting to the end of another entry.
  other.onEnd([&](const qv::TrackEntry& e) {
    if (e.name() == "normal") other.setAnimation("idle", true);
  });
  other.setAnimation("normal", true);
  other.setAnimation("attack", false);
  EXPECT_EQ(other.currentAnimationName(), "idle");
}

TEST(AnimationStateTest, TimeScaleSlowsTheTrack) {
  AnimationState state(figure());
  state.setAnimation("attack", true);
  state.setTimeScale(0.5f);
  state.update(1.f);
  EXPECT_NEAR(state.current()->trackTime, 0.5f, 1e-6);
  // A scale of zero freezes the track where it is: the following second adds nothing to the 0.5
  // already reached.
  state.setTimeScale(0);
  state.update(1.f);
  EXPECT_NEAR(state.current()->trackTime, 0.5f, 1e-6);
}

}  // namespace
