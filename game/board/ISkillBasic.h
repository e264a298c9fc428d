#pragma once

class BoardFigure;

// What a boss can cast on the board.
class ISkillBasic {
 public:
  virtual ~ISkillBasic() = default;
  virtual void ActiveSkill1(BoardFigure* bossAction) = 0;
};
