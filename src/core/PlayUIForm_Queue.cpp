// The number queue: five recycled tiles. Entry i (0 = head) stands at slot 4 - i with scale
// 1.2 - 0.1 i; new entries appear at slot 0 and slide to their own slot.
#include <algorithm>

#include "core/GlobalCtr.h"
#include "core/GlobalMgr.h"
#include "core/PlayUIForm.h"
#include "platform/engine/Tween.h"

namespace numerge::core {

int PlayUIForm::RandomQueueValue() const {
    return GameRefill().QueueValue(Mgr().Level());
}

// Deals a fresh queue when none is stored or the run has failed, else rebuilds the stored one.
// Either way the pool must hold all five tiles and the list must be empty, since tiles are indexed
// by slot and appended.
void PlayUIForm::InitNumberSolider() {
    GlobalMgr& mgr = Mgr();
    // A copy, because the restoring loop erases from numberNodesPool while it still looks tiles up
    // by slot.
    std::vector<TilePtr> tiles = numberNodesPool;  // pool tile k stands at slot k in the layout
    if (!mgr.NumberSolider() || mgr.IsFail()) {
        mgr.NumberSolider() = Queue{};
        for (int k = 0; k < kQueueLength; ++k) {
            const TilePtr& tile = tiles[static_cast<size_t>(k)];
            m_numberNodePos[static_cast<size_t>(k)] = tile->GetNode()->WorldPosition();
            tile->SetValue(RandomQueueValue());
            tile->GetNode()->SetScale(0.8f + 0.1f * static_cast<float>(k));
            tile->GetNode()->SetActive(true);
            m_nubmerNodesList.push_back(tile);
        }
        // The loop went from slot 0 up, so the list is tail first; reversed, its front is the tile
        // at slot 4, the head.
        std::reverse(m_nubmerNodesList.begin(), m_nubmerNodesList.end());
        for (int t = 0; t < kQueueLength; ++t)
            (*mgr.NumberSolider())[t] = m_nubmerNodesList[static_cast<size_t>(t)]->Value();
        numberNodesPool.clear();
        return;
    }
    const Queue& stored = *mgr.NumberSolider();
    for (int t = 0; t < kQueueLength; ++t) {
        const int k = kQueueLength - 1 - t;
        const TilePtr& tile = tiles[static_cast<size_t>(k)];
        m_numberNodePos[static_cast<size_t>(k)] = tile->GetNode()->WorldPosition();
        tile->SetValue(stored[t]);
        tile->GetNode()->SetScale(0.8f + 0.1f * static_cast<float>(k));
        // A stored 0 marks an empty place. Its tile stays hidden in the pool, but its slot
        // position is already recorded for later moves.
        if (stored[t] != 0) {
            tile->GetNode()->SetActive(true);
            m_nubmerNodesList.push_back(tile);
            numberNodesPool.erase(std::find(numberNodesPool.begin(), numberNodesPool.end(), tile));
        } else {
            tile->GetNode()->SetActive(false);
        }
    }
}

void PlayUIForm::CreateNumberNode(std::optional<int> nodeValue) {
    if (numberNodesPool.empty()) return;
    TilePtr tile = numberNodesPool.front();
    numberNodesPool.erase(numberNodesPool.begin());
    platform::Node* node = tile->GetNode();
    node->SetWorldPosition(m_numberNodePos[0]);
    node->SetScale(0.8f);
    tile->SetValue(nodeValue ? *nodeValue : RandomQueueValue());
    m_nubmerNodesList.push_back(tile);
    node->SetActive(true);
    // List and pool together hold five tiles, so the number left in the pool is the new entry's
    // slot. With three queued, two are free; taking one leaves p = 1, and entry 3 belongs at slot
    // 4 - 3 = 1 with scale 0.9. At p = 0 the tile already stands in place.
    const int p = static_cast<int>(numberNodesPool.size());
    if (p >= 1) {
        platform::DoMove(node, m_numberNodePos[static_cast<size_t>(p)], 0.1f);
        platform::DoScale(node, 0.8f + 0.1f * static_cast<float>(p), 0.1f);
    }
}

void PlayUIForm::FillNumberSolider() {
    const int missing = kQueueLength - static_cast<int>(m_nubmerNodesList.size());
    for (int i = 0; i < missing; ++i) CreateNumberNode();
    // CreateNumberNode leaves the stored queue alone, so it is rewritten here, with 0 after the
    // last entry.
    std::optional<Queue>& stored = Mgr().NumberSolider();
    if (!stored) stored = Queue{};
    for (int i = 0; i < kQueueLength; ++i)
        (*stored)[i] = i < static_cast<int>(m_nubmerNodesList.size())
                           ? m_nubmerNodesList[static_cast<size_t>(i)]->Value()
                           : 0;
}

// Needs a non-empty queue, which ClickNode checks. The stored queue keeps the old head until
// SaveThisStep or FillNumberSolider writes it again.
int PlayUIForm::TakeHeadNumber() {
    TilePtr head = m_nubmerNodesList.front();
    m_nubmerNodesList.erase(m_nubmerNodesList.begin());
    head->GetNode()->SetActive(false);
    numberNodesPool.push_back(head);
    for (int i = 0; i < static_cast<int>(m_nubmerNodesList.size()); ++i) {
        platform::Node* node = m_nubmerNodesList[static_cast<size_t>(i)]->GetNode();
        platform::DoMove(node, m_numberNodePos[static_cast<size_t>(kQueueLength - 1 - i)], 0.1f);
        platform::DoScale(node, 1.2f - 0.1f * static_cast<float>(i), 0.1f);
    }
    return head->Value();
}

void PlayUIForm::ReturnQueueToPool() {
    for (const TilePtr& tile : m_nubmerNodesList) {
        tile->GetNode()->SetActive(false);
        numberNodesPool.push_back(tile);
    }
    m_nubmerNodesList.clear();
}

}  // namespace numerge::core
