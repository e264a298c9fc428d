/*
 * Drives configuration, loading and playback from tick(), which a frame hook calls after each
 * update. Public calls mostly record a wish (a pending configuration, a queued error, a loading
 * timer), and tick() turns it into listener calls or a ready flag. A placement moves from loading_
 * to ready_ to playing_, and the three overlay references are set only while a video is on screen.
 * A load succeeds only once a tick has finished the configuration.
 */
#include "engine/ads/AdvertisingSdk.h"

#include <algorithm>
#include <cmath>

#include "engine/ads/AdVideoSurface.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace qv {

namespace {
// Gets or adds, so it works whether or not a component added earlier already brought a
// RectTransform.
RectTransform* rectOf(GameObject* object) {
  auto* rect = object->getComponent<RectTransform>();
  return rect ? rect : object->addComponent<RectTransform>();
}
}  // namespace

AdvertisingSdk::AdvertisingSdk(Engine& engine, AdSettings settings)
    : engine_(&engine), settings_(std::move(settings)) {
  // The hook captures this, so the destructor has to remove it while the engine still exists.
  hook_ = engine_->addFrameHook(FramePhase::AfterUpdate, [this] { tick(); });
}

AdvertisingSdk::~AdvertisingSdk() {
  engine_->removeFrameHook(hook_);
  if (GameObject* o = overlay_.get()) {
    // Both overlay handlers capture this; they are cleared first so that a late press cannot reach
    // a destroyed service.
    if (auto* surface = o->getComponentInChildren<AdVideoSurface>(true)) surface->onPress = nullptr;
    if (Button* b = closeButton_.get()) b->onClick().removeAllListeners();
    destroy(o);
  }
}

void AdvertisingSdk::initialize() {
  // No path leads back to Idle, so a call after a failed configuration returns here too and does
  // not retry.
  if (state_ != State::Idle) return;
  state_ = State::Configuring;
  configurationPending_ = true;
}

int AdvertisingSdk::addListener(Listener listener) {
  listeners_.emplace_back(nextListener_, std::move(listener));
  // Ids start at 1 and are not reused, so an old id cannot remove a newer listener.
  return nextListener_++;
}

void AdvertisingSdk::removeListener(int id) {
  std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

template <class Fn>
void AdvertisingSdk::notify(Fn&& fn) {
  // A copy: listeners may add or remove listeners while they run.
  auto listeners = listeners_;
  // The live list is checked before each call: if listener 1 removes listener 2, listener 2 is
  // skipped in this same round. One added meanwhile waits for the next notification.
  for (auto& [id, listener] : listeners)
    if (std::any_of(listeners_.begin(), listeners_.end(),
                    [id = id](const auto& e) { return e.first == id; }))
      fn(listener);
}

bool AdvertisingSdk::isRewardedVideoReady(const std::string& placement) const {
  auto it = ready_.find(placement);
  return it != ready_.end() && it->second;
}

void AdvertisingSdk::loadRewardedVideo(const std::string& placement) {
  // A playing placement is no longer marked ready, so its next video can be loaded during
  // playback.
  if (isRewardedVideoReady(placement) || loading_.count(placement)) return;
  const bool served = std::find(settings_.placements.begin(), settings_.placements.end(),
                                placement) != settings_.placements.end();
  if (state_ != State::Ready || !served) {
    AdEvent event{placement};
    event.detail = state_ != State::Ready ? "not initialized" : "no fill for this placement";
    // Queued for the next tick, so the caller gets no callback from inside its own call.
    pendingErrors_.push_back(std::move(event));
    return;
  }
  loading_[placement] = Loading{settings_.loadSeconds};
}

bool AdvertisingSdk::showRewardedVideo(const std::string& placement) {
  if (!isRewardedVideoReady(placement) || overlay_) return false;
  // Showing uses up the load; the same placement needs a new one before it can show again.
  ready_[placement] = false;
  playing_ = placement;
  // The remaining time and the reward flag must be set before buildOverlay(), which already writes
  // the first countdown text from them.
  playRemaining_ = settings_.videoSeconds;
  rewarded_ = false;
  buildOverlay(placement);
  return true;
}

void AdvertisingSdk::setPaused(bool paused) {
  paused_ = paused;
}

void AdvertisingSdk::pressVideo() {
  if (!overlay_) return;
  AdEvent event{playing_};
  notify([&](Listener& l) {
    if (l.onAdClicked) l.onAdClicked(event);
  });
}

void AdvertisingSdk::pressClose() {
  GameObject* o = overlay_.get();
  if (!o) return;
  // The event copies the placement before playing_ is cleared. The overlay references are dropped
  // before listeners run, so onAdClosed can already show another ready video. Closing before the
  // countdown ends gives no reward, since tick() counts only while an overlay exists.
  AdEvent event{playing_};
  playing_.clear();
  overlay_.reset();
  closeButton_.reset();
  countdown_.reset();
  destroy(o);
  notify([&](Listener& l) {
    if (l.onAdClosed) l.onAdClosed(event);
  });
}

void AdvertisingSdk::tick() {
  if (configurationPending_) {
    configurationPending_ = false;
    if (settings_.placements.empty()) {
      state_ = State::Failed;
      AdError error{"no placements configured", 1, {{"placements", "empty"}}};
      notify([&](Listener& l) {
        if (l.onConfigurationFailed) l.onConfigurationFailed(error);
      });
    } else {
      // Set before notifying, so a listener can start loading straight from onConfigurationLoaded.
      state_ = State::Ready;
      notify([&](Listener& l) {
        if (l.onConfigurationLoaded) l.onConfigurationLoaded();
      });
    }
  }

  // Taken out of the member first: an error queued by a listener during delivery goes to the next
  // tick and does not change the vector being walked.
  auto errors = std::move(pendingErrors_);
  pendingErrors_.clear();
  for (const AdEvent& event : errors)
    notify([&](Listener& l) {
      if (l.onAdError) l.onAdError(event);
    });

  // Pausing stops the load timers as well as the countdown; configuration results and errors above
  // still go out.
  if (paused_) return;
  const double dt = Time::unscaledDeltaTime();
  for (auto it = loading_.begin(); it != loading_.end();) {
    it->second.remaining -= dt;
    // With loadSeconds 0.5 and frames of 0.25 s, remaining goes 0.25, then 0, and the second tick
    // marks the placement ready.
    if (it->second.remaining <= 0) {
      ready_[it->first] = true;
      it = loading_.erase(it);
    } else {
      ++it;
    }
  }

  // rewarded_ limits the reward to one per showing; the overlay then stays up until it is closed.
  if (overlay_ && !rewarded_) {
    playRemaining_ -= dt;
    if (playRemaining_ <= 0) {
      playRemaining_ = 0;
      rewarded_ = true;
      AdReward reward{playing_};
      notify([&](Listener& l) {
        if (l.onRewardVideoValidated) l.onRewardVideoValidated(reward);
      });
    }
    // A reward listener may have closed the overlay; countdown_ is then empty and this does
    // nothing.
    showCountdown();
  }
}

void AdvertisingSdk::showCountdown() {
  // Rounded up, so 4.2 s left reads "5" and the last second reads "1" rather than "0".
  if (Text* text = countdown_.get())
    text->setText(rewarded_ ? std::string("Reward earned")
                            : std::to_string(static_cast<int>(std::ceil(playRemaining_))));
}

void AdvertisingSdk::buildOverlay(const std::string& placement) {
  GameObject* root = GameObject::create("RewardedVideo " + placement);
  // Keeps the video and its close button alive across a scene change.
  dontDestroyOnLoad(root);
  root->addComponent<Canvas>()->sortingOrder = kOverlaySortingOrder;
  rectOf(root)->setStretch();

  GameObject* picture = GameObject::create("Video", &root->transform());
  picture->addComponent<Image>()->color = Color{0.02f, 0.02f, 0.05f, 1.0f};
  rectOf(picture)->setStretch();
  picture->addComponent<AdVideoSurface>()->onPress = [this] { pressVideo(); };

  GameObject* label = GameObject::create("Countdown", &picture->transform());
  auto* text = label->addComponent<Text>();
  rectOf(label)->setFixed({0.5f, 0.5f}, {900, 200});
  text->fontSize = 120;
  text->align = Text::Align::Center;
  text->valign = Text::VAlign::Middle;

  // Attached to the root, not to the picture, which carries the ad-click handler.
  GameObject* close = GameObject::create("Close", &root->transform());
  close->addComponent<Image>()->color = Color{0.85f, 0.85f, 0.85f, 1.0f};
  rectOf(close)->setFixed({0.92f, 0.95f}, {120, 120});
  auto* button = close->addComponent<Button>();
  button->onClick().addListener([this] { pressClose(); });
  GameObject* cross = GameObject::create("X", &close->transform());
  auto* crossText = cross->addComponent<Text>();
  rectOf(cross)->setStretch();
  crossText->setText("X");
  crossText->color = Color::black();
  crossText->fontSize = 80;
  crossText->align = Text::Align::Center;
  crossText->valign = Text::VAlign::Middle;

  // Stored before showCountdown(), which writes through countdown_.
  overlay_ = ObjRef<GameObject>(root);
  closeButton_ = ObjRef<Button>(button);
  countdown_ = ObjRef<Text>(text);
  showCountdown();
}

}  // namespace qv
