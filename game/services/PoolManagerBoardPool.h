#pragma once

class BoardPool;

// The battle's PoolManager seen as the board's pool (BoardPool::Current()). The pool manager plugs
// this in as the board's pool source when it is made; the board itself knows nothing of it.
class PoolManagerBoardPool {
 public:
  PoolManagerBoardPool() = delete;
  // The adapter while a PoolManager exists, else null.
  static BoardPool* ForCurrentPool();
};
