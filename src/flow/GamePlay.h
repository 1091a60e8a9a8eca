#pragma once
// The last procedure, active until shutdown: owns the game-state machine (which form is shown), the
// five-second autosave, the banner-ad cool-down and the game-rules hook.
#include <cstdint>
#include <memory>

#include "flow/SurvivalGame.h"
#include "platform/framework/Fsm.h"
#include "platform/framework/ProcedureComponent.h"

namespace numerge::flow {

class GamePlay : public platform::ProcedureBase {
public:
    // Names the game-state machines "0", "1", ... in the order they are made.
    static int SERIAL_ID;
    static constexpr int64_t kAutosaveMicros = 5'000'000;
    static constexpr float kAdTimerFloor = -10.0f;

    std::unique_ptr<SurvivalGame> survivalGame;
    // Real seconds since the last autosave.
    float timer = 0;
    platform::Fsm<GamePlay>* gameStateFsm = nullptr;

    void OnInit(platform::ProcedureOwner& procedureOwner) override;
    void OnEnter(platform::ProcedureOwner& procedureOwner) override;
    void OnUpdate(platform::ProcedureOwner& procedureOwner, float elapseSeconds,
                  float realElapseSeconds) override;
    void OnLeave(platform::ProcedureOwner& procedureOwner, bool isShutdown) override;
    void OnDestroy(platform::ProcedureOwner& procedureOwner) override;

    int AutosaveCount() const { return m_autosaves; }

private:
    // The same real time as `timer`, in whole microseconds, so that 5 s of 1/60 s frames add up
    // exactly and the save comes on the first frame past 5 s.
    int64_t m_timerMicros = 0;
    int m_autosaves = 0;
    uint64_t m_savedVersion = 0;    // scene graph version at the last autosave
    uint64_t m_lastVersion = 0;     // scene graph version at the end of the last frame
    uint64_t m_checkedVersion = 0;  // the last resting scene whose save was compared with the file
    bool m_startChecked = false;    // the first autosave came
};

}  // namespace numerge::flow
