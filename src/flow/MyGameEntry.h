#pragma once
// The static registry through which forms and procedures reach the framework's modules and the timer
// service. Filled once, when the entry component starts, in a fixed order.
#include "platform/framework/BaseComponent.h"
#include "platform/framework/DataTableComponent.h"
#include "platform/framework/EventComponent.h"
#include "platform/framework/FsmComponent.h"
#include "platform/framework/HeldModules.h"
#include "platform/framework/LocalizationComponent.h"
#include "platform/framework/ProcedureComponent.h"
#include "platform/framework/ResourceComponent.h"
#include "platform/framework/SceneComponent.h"
#include "platform/framework/SettingComponent.h"
#include "platform/framework/UIComponent.h"

namespace numerge::time {
class TimeModule;
}

namespace numerge::flow {

class MyGameEntry {
public:
    static platform::BaseComponent* Base;
    static platform::DataNodeComponent* DataNode;
    static platform::DataTableComponent* DataTable;
    static platform::DebuggerComponent* Debugger;
    static platform::DownloadComponent* Download;
    static platform::EntityComponent* Entity;
    static platform::EventComponent* Event;
    static platform::FsmComponent* Fsm;
    static platform::LocalizationComponent* Localization;
    static platform::NetworkComponent* Network;
    static platform::ObjectPoolComponent* ObjectPool;
    static platform::ProcedureComponent* Procedure;
    static platform::ResourceComponent* Resource;
    static platform::SceneComponent* Scene;
    static platform::SettingComponent* Setting;
    static platform::SoundComponent* Sound;
    static platform::UIComponent* UI;
    static platform::WebRequestComponent* WebRequest;
    static time::TimeModule* TimeModule;

    // When the component starts: the framework modules in registry order, then the game's timer
    // service (registered as a custom module by whoever starts the game; empty without one).
    void Start(time::TimeModule* timeService = nullptr);
    // Empties every slot (the modules themselves belong to the framework).
    static void Clear();
};

}  // namespace numerge::flow
