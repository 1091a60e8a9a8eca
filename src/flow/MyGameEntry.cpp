/*
 * Fills and empties one set of static pointers that the rest of the game reads directly. Start
 * looks up each framework module and takes the timer service from its caller; Clear sets every
 * slot back to null. The slots are shared by all instances of the class, so a later Start
 * overwrites what an earlier one stored. The first Start also registers a process-reset callback,
 * so the pointers do not outlast a reset.
 */
#include "flow/MyGameEntry.h"

#include "platform/engine/Engine.h"

namespace numerge::flow {

using namespace platform;

// All slots are null before Start and after Clear. Code that can run at those times has to test a
// slot before using it, as GameStateBase::CloseForm does with UI.
BaseComponent* MyGameEntry::Base = nullptr;
DataNodeComponent* MyGameEntry::DataNode = nullptr;
DataTableComponent* MyGameEntry::DataTable = nullptr;
DebuggerComponent* MyGameEntry::Debugger = nullptr;
DownloadComponent* MyGameEntry::Download = nullptr;
EntityComponent* MyGameEntry::Entity = nullptr;
EventComponent* MyGameEntry::Event = nullptr;
FsmComponent* MyGameEntry::Fsm = nullptr;
LocalizationComponent* MyGameEntry::Localization = nullptr;
NetworkComponent* MyGameEntry::Network = nullptr;
ObjectPoolComponent* MyGameEntry::ObjectPool = nullptr;
ProcedureComponent* MyGameEntry::Procedure = nullptr;
ResourceComponent* MyGameEntry::Resource = nullptr;
SceneComponent* MyGameEntry::Scene = nullptr;
SettingComponent* MyGameEntry::Setting = nullptr;
SoundComponent* MyGameEntry::Sound = nullptr;
UIComponent* MyGameEntry::UI = nullptr;
WebRequestComponent* MyGameEntry::WebRequest = nullptr;
time::TimeModule* MyGameEntry::TimeModule = nullptr;

namespace {
// True while the reset callback is registered, so that repeated calls of Start add only one.
bool g_resetRegistered = false;
}

void MyGameEntry::Start(time::TimeModule* timeService) {
    if (!g_resetRegistered) {
        g_resetRegistered = true;
        ProcessReset::Register([] {
            Clear();
            // Lowered again so that the first Start after a reset registers a new callback.
            g_resetRegistered = false;
        });
    }
    Base = GameFramework::GetModule<BaseComponent>();
    DataNode = GameFramework::GetModule<DataNodeComponent>();
    DataTable = GameFramework::GetModule<DataTableComponent>();
    Debugger = GameFramework::GetModule<DebuggerComponent>();
    Download = GameFramework::GetModule<DownloadComponent>();
    Entity = GameFramework::GetModule<EntityComponent>();
    Event = GameFramework::GetModule<EventComponent>();
    Fsm = GameFramework::GetModule<FsmComponent>();
    Localization = GameFramework::GetModule<LocalizationComponent>();
    Network = GameFramework::GetModule<NetworkComponent>();
    ObjectPool = GameFramework::GetModule<ObjectPoolComponent>();
    Procedure = GameFramework::GetModule<ProcedureComponent>();
    Resource = GameFramework::GetModule<ResourceComponent>();
    Scene = GameFramework::GetModule<SceneComponent>();
    Setting = GameFramework::GetModule<SettingComponent>();
    Sound = GameFramework::GetModule<SoundComponent>();
    UI = GameFramework::GetModule<UIComponent>();
    WebRequest = GameFramework::GetModule<WebRequestComponent>();
    // Comes from the caller and not from the framework. Calling Start without an argument sets
    // this slot to null, even if an earlier call had filled it.
    TimeModule = timeService;
}

// Has to name every slot that Start fills: one left out would still point at its old module after
// a reset.
void MyGameEntry::Clear() {
    Base = nullptr;
    DataNode = nullptr;
    DataTable = nullptr;
    Debugger = nullptr;
    Download = nullptr;
    Entity = nullptr;
    Event = nullptr;
    Fsm = nullptr;
    Localization = nullptr;
    Network = nullptr;
    ObjectPool = nullptr;
    Procedure = nullptr;
    Resource = nullptr;
    Scene = nullptr;
    Setting = nullptr;
    Sound = nullptr;
    UI = nullptr;
    WebRequest = nullptr;
    TimeModule = nullptr;
}

}  // namespace numerge::flow
