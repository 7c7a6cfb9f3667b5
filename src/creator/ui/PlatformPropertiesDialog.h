// The level editor's platform picture dialog: one tab per hub and, for the selected hub, sample
// platforms showing that hub's pictures (the editor screen's table "PlatformMapFilenames").
// Clicking a sample closes the dialog with OK and its picture; the editor records the change.
#pragma once

#include "gui/ModalDialog.h"
#include "gui/ProxyWidget.h"
#include "util/Signal.h"

#include <map>
#include <string>
#include <vector>

class LuaTable;

class PlatformPropertiesDialog : public ModalDialog
{
public:
    // Per hub (0-based), sample widget name -> picture path.
    using HubImages = std::vector<std::map<std::string, std::string>>;

    // Reads the tab sizes, "PlatformMapScale" and "PlatformMapFilenames" from the screen's
    // table when the screen has one.
    explicit PlatformPropertiesDialog(GUIScreen* screen);

    // "PlatformMapFilenames" = { [hub + 1] = { SampleName = "DATA:...png", ... }, ... }
    static HubImages ReadHubImages(LuaTable& screenTable);
    void SetHubImages(HubImages hubs) { m_hubs = std::move(hubs); }
    const HubImages& GetHubImages() const { return m_hubs; }

    // The hub whose entry holds a picture of the same file name; unchanged when none does.
    void SelectHubForImage(const std::string& image);
    int GetHubForImage() const { return m_hubForImage; }
    void SelectTab(int index);
    int GetSelectedTab() const { return m_selectedTab; }
    bool IsRefreshPending() const { return m_refreshPending; }
    bool IsListShown() const { return m_listShown; }

    // The x centres of tabs of these widths: each tab is scaled (the selected one by its own
    // scale), spaced by `spacing` and placed after the previous one; halves round up.
    static std::vector<float> LayoutTabs(const std::vector<float>& widths, int selected,
                                         float spacing, float scale, float selectedScale);

    void OnShow() override;
    void Update(float dt) override;

    // A sample was clicked: its picture is chosen and the dialog closes with OK.
    void ChooseSample(const std::string& image);
    void Cancel();
    const std::string& GetChosenImage() const { return m_chosenImage; }
    // The scale of the sample platforms ("PlatformMapScale", 1 when the screen has none).
    float GetSampleScale() const { return m_sampleScale; }

private:
    // Each sample's click chooses the picture its platform shows; each sample's platform is
    // drawn at the screen's "PlatformMapScale".
    void BindSamples();
    void LayOutTabs();
    void RefillList(int tab);
    void ShowList(bool show);

    ProxyWidget m_list;
    ProxyWidget m_tabs;
    ProxyWidget m_scrollBarImage;
    std::string m_chosenImage;
    int m_selectedTab = -1;
    int m_hubForImage = 0;
    float m_tabSpacing = 0.0f;
    float m_tabScale = 1.0f;
    float m_selectedTabScale = 1.0f;
    float m_sampleScale = 1.0f;
    bool m_refreshPending = false;
    bool m_listShown = true;
    HubImages m_hubs;
    Util::Connection m_tabConnection;
};
