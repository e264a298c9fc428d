#pragma once

#include <functional>
#include <string>

#include "engine/core/Routine.h"
#include "engine/core/Singleton.h"

// The node editor played by itself (--autoplay with --editor): from the home screen it opens the
// campaign map, presses the present node's edit button, changes the scale of the node's key boss
// in the form, saves it to the game server, waits until the server's refreshed records have
// refilled the form and the map, pictures the form ("editor.png") and the map after closing it
// ("editor-map.png"), and stops. Each wait is bounded in frames; a stage that does not finish
// ends the run with a "FAILED" line.
class EditorAutoPlay : public qv::Singleton<EditorAutoPlay> {
 public:
  struct Settings {
    std::function<void(const std::string& fileName)> screenshot;
    std::function<void(const std::string& line)> report;
    std::function<void(bool ok)> onFinished;
    int homeFrames = 6000;
    int settleFrames = 90;
    int answerFrames = 1800;
  };

  static EditorAutoPlay* Create(Settings settings);

  bool Finished() const { return finished_; }
  bool Failed() const { return failed_; }
  bool WaitingOnNetwork() const { return waitingOnNetwork_; }
  void Fail(const std::string& why);

 protected:
  void start() override;

 private:
  using Check = std::function<bool()>;
  qv::Routine run();
  qv::Routine waitFor(const char* what, int maxFrames, const Check* done);
  qv::Routine settle(int frames);
  qv::Routine picture(const char* fileName);
  void line(const std::string& text);
  void finish(bool ok);

  Settings settings_;
  std::string stage_ = "home";
  bool started_ = false;
  bool finished_ = false;
  bool failed_ = false;
  bool waitingOnNetwork_ = false;
};
