#pragma once
// The game's properties holder, told when the data tables have loaded. It only fetches the data-table
// module; the game keeps no table data.
#include "platform/framework/DataTableComponent.h"

namespace numerge::flow {

class MyProperties {
public:
    static MyProperties& Instance();
    void OnDataTablesLoaded();
    platform::DataTableComponent* DataTable() const { return m_dataTable; }
    int LoadedNotifications() const { return m_notifications; }

private:
    platform::DataTableComponent* m_dataTable = nullptr;
    int m_notifications = 0;
};

}  // namespace numerge::flow
