// PuzzleMapDialog: the hub list of the puzzle map, one entry per story hub with its
// collectible count. Choosing a hub closes it with 4, Back with 5, each after the screen fade.
#pragma once

#include "gui/ModalDialog.h"
#include "util/WeakHandle.h"

#include <string>
#include <vector>

class PuzzleMapDialog : public ModalDialog
{
public:
    static constexpr int kResultHub = 4;
    static constexpr int kResultBack = 5;

    struct HubEntry
    {
        std::string hub;
        Util::WeakHandle<Widget> collectibleImage;
        Util::WeakHandle<Widget> collectibleText;
        Util::WeakHandle<Widget> button;
        Util::WeakHandle<Widget> group;
    };

    explicit PuzzleMapDialog(GUIScreen* screen);

    // An entry for the hub, wired to the widgets <hub>CollectibleImage, ...Text, ...Button and
    // ...Group of the screen (each may be missing).
    void AddHub(const std::string& hub);
    void RefreshHubs();
    // Scrolls the list until the hub (by its place in the hub order) is in view; only the last
    // step may glide, and only without snap.
    void ScrollToHub(const char* hub, bool snap);

    void OnShow() override;
    void Update(float dt) override;
    void OnHubClicked(const std::string& hub);
    void OnBack();

    const std::vector<HubEntry>& GetHubs() const { return m_hubs; }
    ProxyWidget& GetWorldList() { return m_worldList; }
    int GetPendingAction() const { return m_pendingAction; }

private:
    std::vector<HubEntry> m_hubs;
    ProxyWidget m_worldList;
    int m_pendingAction = 0; // 1 back, 2 hub chosen
};
