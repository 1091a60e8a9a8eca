/*
 * Keeps tables of text fields by row type and name, and fills them from tab-separated assets. A
 * row type must be added before a table can be made for it. ReadData reads and parses within the
 * call and only queues the outcome, so the rows are in place before the event is delivered.
 */
#include "platform/framework/DataTableComponent.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

#include "platform/framework/EventComponent.h"
#include "platform/services/Assets.h"

namespace numerge::platform {

// Replaces the rows of an earlier parse. Empty fields are kept: two tabs in a row give an empty
// field between them, and rows may differ in length.
void DataTableBase::ParseData(const std::string& text) {
    m_rows.clear();
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> fields;
        size_t start = 0;
        while (true) {
            size_t tab = line.find('\t', start);
            // On the last field tab is npos, and npos - start still covers all that is left, so
            // substr runs to the line's end.
            fields.push_back(line.substr(start, tab - start));
            if (tab == std::string::npos) break;
            start = tab + 1;
        }
        m_rows.push_back(std::move(fields));
    }
}

void DataTableBase::ReadData(const std::string& dataTableAssetName, int priority, void* userData) {
    m_priority = priority;
    FrameworkEventArgs args;
    args.assetName = dataTableAssetName;
    args.userData = userData;
    if (std::optional<std::string> text = Assets::ReadText(dataTableAssetName)) {
        ParseData(*text);
        args.id = FrameworkEvent::LoadDataTableSuccess;
    } else {
        // Rows from an earlier read stay as they were, since ParseData is not reached.
        args.id = FrameworkEvent::LoadDataTableFailure;
        args.errorMessage = "Can not load data table '" + dataTableAssetName + "': the asset is missing.";
    }
    GameFramework::GetModule<EventComponent>()->Fire(std::move(args));
}

DataTableBase* DataTableComponent::CreateDataTable(const std::string& rowType, const std::string& name) {
    if (!HasRowType(rowType)) throw std::invalid_argument("Data row type '" + rowType + "' is invalid.");
    if (HasDataTable(rowType, name))
        throw std::invalid_argument("Already exist data table '" + rowType + "." + name + "'.");
    // Each table is its own heap object, so returned pointers survive the vector's growth, until
    // the table is destroyed.
    m_tables.push_back(std::make_unique<DataTableBase>(rowType, name));
    return m_tables.back().get();
}

DataTableBase* DataTableComponent::GetDataTable(const std::string& rowType, const std::string& name) const {
    for (const auto& t : m_tables)
        if (t->RowType() == rowType && t->Name() == name) return t.get();
    return nullptr;
}

bool DataTableComponent::DestroyDataTable(const std::string& rowType, const std::string& name) {
    auto it = std::find_if(m_tables.begin(), m_tables.end(),
                           [&](const auto& t) { return t->RowType() == rowType && t->Name() == name; });
    if (it == m_tables.end()) return false;
    m_tables.erase(it);
    return true;
}

}  // namespace numerge::platform
