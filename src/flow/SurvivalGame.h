#pragma once
// The game-rules hook of GamePlay: where a rule that ends a run would go. Nothing ends a run through it.
namespace numerge::flow {

class SurvivalGame {
public:
    bool GameOver() const { return m_gameOver; }
    void Initialize() { m_gameOver = false; }
    void Update(float elapseSeconds, float realElapseSeconds) {
        (void)elapseSeconds;
        (void)realElapseSeconds;
    }
    void Shutdown() {}

private:
    bool m_gameOver = false;
};

}  // namespace numerge::flow
