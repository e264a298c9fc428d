#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace qv {
class GameObject;
class Transform;
}  // namespace qv

// What the board asks of the object pool: an object by template name (active, reused when one is
// free), giving it back after a delay of game time, and one-off copies of a template that the
// pool does not keep.
class BoardPool {
 public:
  virtual ~BoardPool() = default;
  virtual qv::GameObject* GetObjectFromPool(const std::string& name) = 0;
  virtual void AddToPool(qv::GameObject* object, float delay) = 0;
  virtual qv::GameObject* InstantiateTemplate(const std::string& name, qv::Transform* parent) = 0;

  // The pool battles use now: the one set with SetCurrent, else what the source gives (the
  // battle's PoolManager, which sits above the board and plugs itself in); null when none.
  static BoardPool* Current();
  static void SetCurrent(BoardPool* pool);
  using Source = BoardPool* (*)();
  static void SetSource(Source source);
};

// A pool over the objects made in code by MakeBoardObject: first free object in list order, the
// lists only grow, a given-back object is freed after its delay (a delay of 0 on the next frame).
class CodeBoardPool : public qv::Component, public BoardPool {
 public:
  qv::GameObject* GetObjectFromPool(const std::string& name) override;
  void AddToPool(qv::GameObject* object, float delay) override;
  qv::GameObject* InstantiateTemplate(const std::string& name, qv::Transform* parent) override;

  // Makes count objects of a template ahead of use (inactive).
  void Prewarm(const std::string& name, int count);
  size_t CountOf(const std::string& name) const;
  size_t CountInUse(const std::string& name) const;
  bool Owns(qv::GameObject* object) { return findEntry(object) != nullptr; }
  // False: this pool serves another one and does not become the current pool.
  bool registerAsCurrent = true;

 protected:
  void awake() override;
  void onDestroy() override;

 private:
  struct Entry {
    qv::GameObject* object;
    bool inUse;
    int generation;
  };
  Entry* findEntry(qv::GameObject* object);
  std::map<std::string, std::vector<Entry>> lists_;
};

// The one place that builds the board's objects (tiles, blockers, lines, effects, covers) while
// no content templates exist. Returns an inactive object under parent.
qv::GameObject* MakeBoardObject(const std::string& name, qv::Transform* parent);
