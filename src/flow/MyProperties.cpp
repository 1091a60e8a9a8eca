/*
 * Creates the single properties object on first use, records the data-table module when told that
 * tables have loaded, and drops the object on process reset.
 */
#include "flow/MyProperties.h"

#include <memory>

#include "flow/MyGameEntry.h"
#include "platform/engine/Engine.h"

namespace numerge::flow {

namespace {
std::unique_ptr<MyProperties>& Slot() {
    static std::unique_ptr<MyProperties> instance;
    return instance;
}
}  // namespace

MyProperties& MyProperties::Instance() {
    if (!Slot()) {
        Slot() = std::make_unique<MyProperties>();
        // Registered once for each object created. After a reset, references from Instance are no
        // longer valid, and the next call builds a new object with its count at 0.
        platform::ProcessReset::Register([] { Slot().reset(); });
    }
    return *Slot();
}

void MyProperties::OnDataTablesLoaded() {
    m_dataTable = MyGameEntry::DataTable;
    ++m_notifications;
}

}  // namespace numerge::flow
