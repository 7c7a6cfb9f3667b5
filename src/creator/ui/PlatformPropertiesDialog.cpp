/*
 * Shows the pictures of the selected tab on one fixed set of sample widgets, so changing tab
 * creates and removes no widget. SelectTab hides the list and raises m_refreshPending; Update
 * swaps the pictures once the opening and the tab's click animation are over, and a later Update
 * shows the list again. SelectHubForImage has to run before OnShow, which selects the tab of the
 * hub it found. ChooseSample and Cancel both settle m_chosenImage before they close the dialog.
 */
#include "creator/ui/PlatformPropertiesDialog.h"

#include "extensions/PlatformExtension.h"
#include "gui/ButtonExt.h"
#include "gui/GUIScreen.h"
#include "gui/InputManager.h"
#include "gui/ListBoxExt.h"
#include "gui/ObjectExt.h"
#include "gui/ParentExt.h"
#include "gui/RadioExt.h"
#include "gui/Widget.h"
#include "object/Object.h"
#include "script/LuaTable.h"
#include "util/Filepath.h"

#include <cmath>

PlatformPropertiesDialog::PlatformPropertiesDialog(GUIScreen* screen)
    : ModalDialog(screen, "PlatformPropertiesDialog")
{
    m_list.Bind(screen, "PlatformPropertiesListBox");
    m_tabs.Bind(screen, "PlatformPropertiesHubRadioGroup");
    m_scrollBarImage.Bind(screen, "PlatformPropertiesScrollbarImage");
    BindButtonCallback(screen, "PlatformPropertiesCancelButton", [this](Widget*) { Cancel(); });
    if (screen)
    {
        LuaTable& table = screen->GetLuaTable();
        table.GetFloat("PlatformPropertiesTabSpacing", &m_tabSpacing);
        table.GetFloat("PlatformPropertiesTabScale", &m_tabScale);
        table.GetFloat("PlatformPropertiesTabSelectedScale", &m_selectedTabScale);
        m_hubs = ReadHubImages(table);
        table.GetFloat("PlatformMapScale", &m_sampleScale);
    }
    // Comes after the table is read, because it applies m_sampleScale to every sample's object.
    BindSamples();
    if (RadioExt* radio =
            m_tabs.GetBoundWidget() ? m_tabs.GetBoundWidget()->GetExt<RadioExt>() : nullptr)
        m_tabConnection = radio->ConnectSelectionChanged([this](int index) { SelectTab(index); });
}

// Lua numbers the hubs from 1, so hub n lands at index n - 1. Reading stops at the first missing
// number: with tables at 1, 2 and 4, two hubs are returned. Each table pushed is popped again
// before the next is looked up, since the lookups are relative to the table on top.
PlatformPropertiesDialog::HubImages PlatformPropertiesDialog::ReadHubImages(LuaTable& table)
{
    HubImages hubs;
    if (!table.PushTable("PlatformMapFilenames"))
        return hubs;
    for (int hub = 1; table.PushTable(hub); ++hub)
    {
        std::map<std::string, std::string> images;
        if (table.BeginIteration())
        {
            do
            {
                char key[128] = {};
                std::string value;
                if (table.GetKeyText(key, sizeof key) && table.GetValueString(&value))
                    images[key] = value;
            } while (table.NextIteration());
            table.EndIteration();
        }
        // A hub without entries is stored as an empty map, which keeps the later hubs at the index
        // of their tab.
        hubs.push_back(std::move(images));
        table.PopTable();
    }
    table.PopTable();
    return hubs;
}

// The samples sit two levels down: the list's children are containers, and their children are the
// samples. The scroll bar is a child of the list too and is left out.
void PlatformPropertiesDialog::BindSamples()
{
    Widget* list = m_list.GetBoundWidget();
    ParentExt* parent = list ? list->GetExt<ParentExt>() : nullptr;
    if (!parent || !m_screen)
        return;
    ListBoxExt* box = list->GetExt<ListBoxExt>();
    Widget* scrollBar = box ? box->GetScrollBarWidget() : nullptr;
    for (const auto& item : parent->GetChildren())
    {
        ParentExt* samples = item.get() == scrollBar ? nullptr : item->GetExt<ParentExt>();
        if (!samples)
            continue;
        for (const auto& sample : samples->GetChildren())
        {
            if (ObjectExt* shown = sample->GetExt<ObjectExt>())
                if (Object* object = shown->GetObject())
                    object->SetScale(Vector2F(Fixed(m_sampleScale), Fixed(m_sampleScale)));
            // The picture is read from the platform at the time of the click, not captured here.
            // RefillList changes it with every tab, so this one binding serves all hubs.
            BindButtonCallback(m_screen, sample->GetName().c_str(),
                               [this](Widget* clicked)
                               {
                                   ObjectExt* shown =
                                       clicked ? clicked->GetExt<ObjectExt>() : nullptr;
                                   Object* object = shown ? shown->GetObject() : nullptr;
                                   auto* platform =
                                       object ? object->GetExtension<PlatformExtension>() : nullptr;
                                   if (platform)
                                       ChooseSample(platform->GetImageSystemPath());
                               });
        }
    }
}

// Only file names are compared, so the same picture under another folder still matches. When
// several hubs hold it, the lowest one wins.
void PlatformPropertiesDialog::SelectHubForImage(const std::string& image)
{
    const std::string wanted = Filepath::GetFileName(image);
    for (size_t hub = 0; hub < m_hubs.size(); ++hub)
        for (const auto& [sample, path] : m_hubs[hub])
            if (Filepath::GetFileName(path) == wanted)
            {
                m_hubForImage = static_cast<int>(hub);
                return;
            }
}

// For example, widths 100 and 100 with tab 0 selected, spacing 10, scale 0.5 and selected scale 1:
// the first half width is 50 and its centre 10 + 50 = 60; acc becomes 110, the second half width
// is 25 and its centre 110 + 10 + 25 = 145.
std::vector<float> PlatformPropertiesDialog::LayoutTabs(const std::vector<float>& widths,
                                                        int selected, float spacing, float scale,
                                                        float selectedScale)
{
    std::vector<float> centres;
    float acc = 0.0f;
    for (size_t i = 0; i < widths.size(); ++i)
    {
        const float s = static_cast<int>(i) == selected ? selectedScale : scale;
        const float half = widths[i] * 0.5f * s;
        // Only the stored centre is rounded; acc keeps its fraction, so rounding errors do not add
        // up along the row.
        centres.push_back(std::floor(acc + spacing + half + 0.5f));
        acc += spacing + 2.0f * half;
    }
    return centres;
}

void PlatformPropertiesDialog::LayOutTabs()
{
    Widget* group = m_tabs.GetBoundWidget();
    RadioExt* radio = group ? group->GetExt<RadioExt>() : nullptr;
    if (!radio)
        return;
    std::vector<float> widths;
    // A missing button counts as width 0, which keeps the indexes of widths, centres and buttons
    // in step.
    for (size_t i = 0; i < radio->GetButtonCount(); ++i)
        widths.push_back(radio->GetButton(i) ? radio->GetButton(i)->GetWidth() : 0.0f);
    const std::vector<float> centres =
        LayoutTabs(widths, m_selectedTab, m_tabSpacing, m_tabScale, m_selectedTabScale);
    for (size_t i = 0; i < centres.size(); ++i)
    {
        Widget* button = radio->GetButton(i);
        if (!button)
            continue;
        if (ButtonExt* ext = button->GetExt<ButtonExt>())
            ext->SetAdditionalScale(static_cast<int>(i) == m_selectedTab ? m_selectedTabScale
                                                                         : m_tabScale);
        button->SetPosition(Vector2(centres[i], 0.0f));
    }
}

// m_selectedTab starts at -1, so the first OnShow gets past the early return even for hub 0. While
// a refresh is pending, a further change only replaces the index; RefillList then uses the latest
// one.
void PlatformPropertiesDialog::SelectTab(int index)
{
    if (index == m_selectedTab)
        return;
    m_selectedTab = index;
    LayOutTabs();
    if (!m_refreshPending)
    {
        m_refreshPending = true;
        ShowList(false);
    }
}

void PlatformPropertiesDialog::OnShow()
{
    SelectTab(m_hubForImage);
}

void PlatformPropertiesDialog::Update(float)
{
    if (m_refreshPending)
    {
        // The flag stays up on both early returns, so the refill is tried again on the next
        // Update.
        if (IsOpening())
            return;
        Widget* group = m_tabs.GetBoundWidget();
        RadioExt* radio = group ? group->GetExt<RadioExt>() : nullptr;
        Widget* tab = radio && m_selectedTab >= 0 ? radio->GetButton(m_selectedTab) : nullptr;
        ButtonExt* button = tab ? tab->GetExt<ButtonExt>() : nullptr;
        if (button && button->IsClickAnimating())
            return;
        // The list is still hidden here, so the samples are not seen changing. It is shown by a
        // later Update, through the branch below.
        RefillList(m_selectedTab);
        m_refreshPending = false;
        return;
    }
    if (!m_listShown)
    {
        // Done before ShowList enables the list's children, so that input state from the hidden
        // time is not carried over to them.
        if (InputManager* input = InputManager::GetInstance())
            input->ClearState();
        ShowList(true);
    }
}

void PlatformPropertiesDialog::RefillList(int tab)
{
    Widget* list = m_list.GetBoundWidget();
    ParentExt* parent = list ? list->GetExt<ParentExt>() : nullptr;
    if (!parent)
        return;
    // A tab without a hub gives null, which leaves every path empty and so hides all samples.
    const std::map<std::string, std::string>* images =
        tab >= 0 && static_cast<size_t>(tab) < m_hubs.size() ? &m_hubs[tab] : nullptr;
    ListBoxExt* box = list->GetExt<ListBoxExt>();
    Widget* scrollBar = box ? box->GetScrollBarWidget() : nullptr;
    for (const auto& item : parent->GetChildren())
    {
        if (item.get() == scrollBar)
            continue;
        ParentExt* samples = item->GetExt<ParentExt>();
        if (!samples)
            continue;
        for (const auto& sample : samples->GetChildren())
        {
            std::string path;
            // The sample widget's name is the key in the hub's table; a sample the hub does not
            // name is hidden and disabled.
            if (images)
                if (const auto it = images->find(sample->GetName()); it != images->end())
                    path = it->second;
            ObjectExt* shown = sample->GetExt<ObjectExt>();
            Object* object = shown ? shown->GetObject() : nullptr;
            if (!path.empty() && object)
                if (auto* platform = object->GetExtension<PlatformExtension>())
                    platform->SetBaseImage(path.c_str());
            if (path.empty())
                sample->AddFlags(WF_Hidden | WF_Disabled);
            else
                sample->ClearFlags(WF_Hidden | WF_Disabled);
        }
    }
}

void PlatformPropertiesDialog::ShowList(bool show)
{
    // Set even without a list widget, otherwise Update would clear the input state on every call.
    m_listShown = show;
    Widget* list = m_list.GetBoundWidget();
    if (!list)
        return;
    // Only the direct children change. The samples below them keep their own flags, so those
    // RefillList disabled stay disabled when the list returns.
    if (ParentExt* parent = list->GetExt<ParentExt>())
        for (const auto& child : parent->GetChildren())
            show ? child->ClearFlags(WF_Disabled) : child->AddFlags(WF_Disabled);
    show ? list->ClearFlags(WF_Hidden) : list->AddFlags(WF_Hidden);
    // The scroll bar's image is a separate widget and has to follow the list; it shows only while
    // the list does and its scroll bar is visible.
    if (Widget* image = m_scrollBarImage.GetBoundWidget())
    {
        ListBoxExt* box = list->GetExt<ListBoxExt>();
        const bool bar = show && box && box->IsScrollBarVisible();
        bar ? image->ClearFlags(WF_Hidden) : image->AddFlags(WF_Hidden);
    }
}

void PlatformPropertiesDialog::ChooseSample(const std::string& image)
{
    // Stored before Close, so the picture is already there for whoever handles the closing.
    m_chosenImage = image;
    Close(0);
}

void PlatformPropertiesDialog::Cancel()
{
    // Drops a choice left from an earlier showing, so a cancelled dialog holds no picture.
    m_chosenImage.clear();
    Close(1);
}
