#include "flow/GamePlay.h"

#include <cmath>
#include <string>

#include "core/GlobalCtr.h"
#include "flow/GameFail.h"
#include "flow/GameReady.h"
#include "flow/GameStart.h"
#include "flow/GameVictory.h"
#include "flow/MyGameEntry.h"
#include "persistence/DataManagerPool.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Node.h"
#include "platform/engine/Tween.h"
#include "platform/services/DataFolderLock.h"
#include "platform/services/Log.h"

namespace numerge::flow {

int GamePlay::SERIAL_ID = 0;

namespace {
bool g_serialResetRegistered = false;
void RegisterSerialReset() {
    if (g_serialResetRegistered) return;
    g_serialResetRegistered = true;
    platform::ProcessReset::Register([] {
        GamePlay::SERIAL_ID = 0;
        g_serialResetRegistered = false;
    });
}
}  // namespace

void GamePlay::OnInit(platform::ProcedureOwner& procedureOwner) {
    platform::ProcedureBase::OnInit(procedureOwner);
    survivalGame = std::make_unique<SurvivalGame>();
}

void GamePlay::OnEnter(platform::ProcedureOwner& procedureOwner) {
    platform::ProcedureBase::OnEnter(procedureOwner);
    RegisterSerialReset();
    platform::Fsm<GamePlay>::StateList states;
    states.push_back(std::make_unique<GameReady>());
    states.push_back(std::make_unique<GameStart>());
    states.push_back(std::make_unique<GameVictory>());
    states.push_back(std::make_unique<GameFail>());
    gameStateFsm =
        MyGameEntry::Fsm->CreateFsm<GamePlay>(std::to_string(SERIAL_ID++), this, std::move(states));
    gameStateFsm->Start<GameReady>();
    survivalGame->Initialize();
}

void GamePlay::OnUpdate(platform::ProcedureOwner& procedureOwner, float elapseSeconds,
                        float realElapseSeconds) {
    platform::ProcedureBase::OnUpdate(procedureOwner, elapseSeconds, realElapseSeconds);
    m_timerMicros += std::llround(static_cast<double>(realElapseSeconds) * 1e6);
    timer = static_cast<float>(static_cast<double>(m_timerMicros) / 1e6);

    core::GlobalCtr& ctr = core::GlobalCtr::I();
    ctr.AdTimer -= realElapseSeconds;
    if (ctr.AdTimer < kAdTimerFloor) ctr.AdTimer = kAdTimerFloor;

    if (m_timerMicros > kAutosaveMicros) {
        // Any excess over the five seconds is dropped.
        m_timerMicros = 0;
        timer = 0;
        ++m_autosaves;
        // The folder is still this copy's: a lock file deleted meanwhile is made and locked again.
        if (platform::DataFolderLock* lock = platform::DataFolderLock::Current())
            if (std::string why; !lock->Keep(why)) platform::Log::Error(why);
        persistence::DataManagerPool::Instance().SaveData();
        m_savedVersion = platform::SceneGraph::Version();
        m_startChecked = true;
    } else if (platform::SceneGraph::Version() != m_savedVersion) {
        const uint64_t version = platform::SceneGraph::Version();
        if (!m_startChecked && version == m_lastVersion && version != m_checkedVersion &&
            platform::TweenEngine::ActiveCount() == 0) {
            // The scene is at rest before the first autosave. A returning player's record mostly holds
            // the very bytes it was read from, and then that autosave has nothing to write: no reason
            // to wake for it. (Looked at once for each resting scene, until the first autosave.)
            m_checkedVersion = version;
            if (!persistence::DataManagerPool::Instance().SaveWouldChange()) m_savedVersion = version;
        }
        // Something changed since the last autosave: a sleeping window loop wakes for the next one.
        // (An idle game would save the same bytes, so it is not woken for that.)
        if (version != m_savedVersion) platform::Engine::WakeWithin(kAutosaveMicros - m_timerMicros + 1);
    }
    m_lastVersion = platform::SceneGraph::Version();
    if (survivalGame && !survivalGame->GameOver()) survivalGame->Update(elapseSeconds, realElapseSeconds);
}

void GamePlay::OnLeave(platform::ProcedureOwner& procedureOwner, bool isShutdown) {
    platform::ProcedureBase::OnLeave(procedureOwner, isShutdown);
    if (survivalGame) survivalGame->Shutdown();
    if (gameStateFsm && MyGameEntry::Fsm) MyGameEntry::Fsm->DestroyFsm(gameStateFsm);
    gameStateFsm = nullptr;
}

void GamePlay::OnDestroy(platform::ProcedureOwner& procedureOwner) {
    platform::ProcedureBase::OnDestroy(procedureOwner);
}

}  // namespace numerge::flow
