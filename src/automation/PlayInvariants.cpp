/*
 * Compares three pictures of the play screen with each other: the cell and tile objects, the nodes
 * that draw them, and the board and queue kept in the record. It builds a board and a queue from
 * the views on the way and holds them against the record at the end. Nothing is changed, and a
 * violation does not stop the checks, so one call can report several. It makes sense only between
 * moves, since the busy flag and the merge count are themselves checked for being clear.
 */
#include "automation/PlayInvariants.h"

#include <cmath>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

#include "core/BoardRules.h"
#include "core/GlobalMgr.h"
#include "core/PlayUIForm.h"

namespace numerge::automation {

using namespace core;  // the checks read the play screen and the record throughout

std::string CheckPlayAtRest(const PlayUIForm& form, const GlobalMgr& mgr) {
    std::ostringstream err;
    const auto& map = form.NodeMap();
    if (map.size() != 49) err << "board holds " << map.size() << " cells; ";
    // Collects the cell objects by address, so that one object stored under two positions shows up
    // as a set smaller than the map.
    std::set<const NodeLogic*> distinct;
    Board shown{};
    for (const auto& [p, cell] : map) {
        distinct.insert(cell.get());
        platform::Node* n = cell->GetNode();
        if (cell->Pos() != p)
            err << "cell keyed " << p.ToString() << " has Pos " << cell->Pos().ToString() << "; ";
        if (n == nullptr || n->IsDestroyed()) {
            err << "cell " << p.ToString() << " has no view; ";
            // The remaining checks need the node. The cell stays 0 in `shown`, so the group check
            // and the comparison with the record may report it again.
            continue;
        }
        const platform::Vec2 at = n->WorldPosition(), want = form.CellAnchor(p);
        // Positions are sums of floats, so a hundredth of a unit is allowed for rounding; a tile
        // still on its way would be further off.
        if (std::fabs(at.x - want.x) > 0.01f || std::fabs(at.y - want.y) > 0.01f)
            err << "cell " << p.ToString() << " stands at (" << at.x << ", " << at.y << "); ";
        if (std::fabs(n->Scale() - 1.0f) > 1e-4f)
            err << "cell " << p.ToString() << " scale " << n->Scale() << "; ";
        if (cell->Value() < 1) err << "cell " << p.ToString() << " value " << cell->Value() << "; ";
        platform::Node* text = n->Find("txt_num");
        if (!text || text->GetText() != std::to_string(cell->Value()))
            err << "cell " << p.ToString() << " shows '" << (text ? text->GetText() : "") << "'; ";
        shown[p.x][p.y] = cell->Value();
    }
    if (distinct.size() != map.size()) err << "a cell view sits under two keys; ";
    int views = 0;
    // Counts the nodes under the parent apart from the map, which finds views left behind by cells
    // the map no longer holds. Destroyed children that still hang there do not count.
    if (platform::Node* parent = form.TryFind("nodeParent"))
        for (const auto& child : parent->Children()) views += !child->IsDestroyed();
    if (views != 49) err << views << " cell views under nodeParent; ";
    // Runs only on a full map, as positions without a cell would read as 0 and form groups of
    // their own. Each position is tested, so one group can be named several times.
    for (int r = 0; r < kBoardRows && map.size() == 49; ++r)
        for (int c = 0; c < kBoardCols; ++c)
            if (GroupSize(shown, BoardPos{r, c}) >= 3)
                err << "unresolved group at " << BoardPos{r, c}.ToString() << "; ";

    const auto& queue = form.NumberQueue();
    const auto& pool = form.NumberPool();
    std::set<const NumberNode*> tiles;
    for (const auto& t : queue) tiles.insert(t.get());
    for (const auto& t : pool) tiles.insert(t.get());
    // The sum alone would miss a tile held by both lists: a queue of 3 and a pool of 2 make 5, but
    // with one tile shared only 4 are distinct.
    if (queue.size() + pool.size() != 5 || tiles.size() != 5)
        err << "queue " << queue.size() << " + pool " << pool.size() << " tiles, " << tiles.size()
            << " distinct; ";
    // The bound of 5 keeps the slot index from going below 0. Entry 0 belongs in slot 4 at scale
    // 1.2, entry 4 in slot 0 at scale 0.8.
    for (size_t i = 0; i < queue.size() && i < 5; ++i) {
        platform::Node* n = queue[i]->GetNode();
        const platform::Vec2 at = n->WorldPosition(), want = form.QueueSlot(4 - static_cast<int>(i));
        if (!n->ActiveSelf()) err << "queue entry " << i << " hidden; ";
        if (std::fabs(at.x - want.x) > 0.01f || std::fabs(at.y - want.y) > 0.01f)
            err << "queue entry " << i << " off its slot; ";
        if (std::fabs(n->Scale() - (1.2f - 0.1f * static_cast<float>(i))) > 1e-4f)
            err << "queue entry " << i << " scale " << n->Scale() << "; ";
        if (queue[i]->Value() == 0) err << "queue entry " << i << " is 0; ";
    }
    for (const auto& t : pool)
        if (t->GetNode()->ActiveSelf()) err << "a pool tile is shown; ";

    if (!mgr.Data().boradData || *mgr.Data().boradData != shown)
        err << "recorded board differs from the views; ";
    Queue q{};
    // Places without a tile stay 0, so with three tiles queued the record has to hold their values
    // followed by two zeros.
    for (size_t i = 0; i < queue.size() && i < 5; ++i) q[i] = queue[i]->Value();
    if (!mgr.Data().numberSolider || *mgr.Data().numberSolider != q)
        err << "recorded queue differs from the views; ";
    if (form.IsHandleNode()) err << "busy flag still set; ";
    if (form.ContinueNumber() != 0) err << "merge count " << form.ContinueNumber() << " at rest; ";
    return err.str();
}

}  // namespace numerge::automation
