#pragma once
// The data-table module, at the least the start-up chain needs: row types known by name, tables made
// for a row type and an optional table name, and a table's asset read with a priority and user data
// (rows of tab-separated fields; blank lines and '#' comments skipped). The outcome is reported with
// the event module's data-table success or failure notification.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/framework/GameFramework.h"

namespace numerge::platform {

class DataTableBase {
public:
    DataTableBase(std::string rowType, std::string name)
        : m_rowType(std::move(rowType)), m_name(std::move(name)) {}
    const std::string& RowType() const { return m_rowType; }
    const std::string& Name() const { return m_name; }
    const std::vector<std::vector<std::string>>& Rows() const { return m_rows; }
    // Reads and parses the asset; the notification is delivered on the next frame.
    void ReadData(const std::string& dataTableAssetName, int priority, void* userData);
    void ParseData(const std::string& text);
    int LastPriority() const { return m_priority; }

private:
    std::string m_rowType;
    std::string m_name;
    std::vector<std::vector<std::string>> m_rows;
    int m_priority = 0;
};

class DataTableComponent : public FrameworkModule {
public:
    std::string_view ModuleName() const override { return "DataTable"; }

    void AddRowType(const std::string& rowType) { m_rowTypes.insert(rowType); }
    bool HasRowType(const std::string& rowType) const { return m_rowTypes.count(rowType) != 0; }

    // A table for a known row type; a second table of the same row type and name is refused.
    DataTableBase* CreateDataTable(const std::string& rowType, const std::string& name = {});
    DataTableBase* GetDataTable(const std::string& rowType, const std::string& name = {}) const;
    bool HasDataTable(const std::string& rowType, const std::string& name = {}) const {
        return GetDataTable(rowType, name) != nullptr;
    }
    bool DestroyDataTable(const std::string& rowType, const std::string& name = {});
    size_t Count() const { return m_tables.size(); }

private:
    std::set<std::string> m_rowTypes;
    std::vector<std::unique_ptr<DataTableBase>> m_tables;
};

}  // namespace numerge::platform
