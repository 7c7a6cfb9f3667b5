/*
 * Lets the player change the level's background picture or ambient preset through two dialogs that
 * take turns. A button of LevelPropertiesDialog notes the kind in m_type and the current value in
 * m_value, then closes; PrepareImageSelect hands both on to ImageSelectDialog, which lists the
 * matching files. A choice there reaches OnChangeImage, which applies it at once, and
 * OnEndSelectImage records the change against m_value. The order matters: m_type and m_value must
 * be set before the image dialog is prepared, and that before it is shown.
 */
#include "creator/ui/LevelPropertiesDialog.h"

#include "creator/edit/CreatorActions.h"
#include "creator/edit/EditSession.h"
#include "gui/ButtonExt.h"
#include "gui/GUIScreen.h"
#include "gui/ListBoxExt.h"
#include "gui/LuaRead.h"
#include "gui/TextExt.h"
#include "gui/Widget.h"
#include "script/LuaTable.h"
#include "simulator/Simulator.h"
#include "util/Log.h"
#include "util/RepoBrowser.h"
#include "util/StringPool.h"

#include <algorithm>

namespace
{
constexpr int kNoPreviousTheme = 5; // the first entry is compared against this
constexpr const char* kSeparatorText = ". . .";
constexpr const char* kNoneTextId = "$00317";
constexpr const char* kClickColourKey = "ClickColour";
constexpr const char* kImageNamesKey = "ImageNames";

bool EndsWith(const std::string& text, const std::string& ending)
{
    // The size test comes first because the subtraction is unsigned: for "a" and ".png", 1 - 4
    // would wrap and compare would throw.
    return text.size() >= ending.size() &&
           text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

// The file name without its folder.
std::string FileNameOf(const std::string& path)
{
    // "pics/a.png" gives "a.png"; a path that ends in a separator gives an empty name.
    const size_t slash = path.find_last_of("/\\:");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
} // namespace

// ---- ImageSelectDialog ----

ImageSelectDialog::ImageSelectDialog(GUIScreen* screen) : ModalDialog(screen, "ImageSelectDialog")
{
    m_list.Bind(screen, "ImageSelectListBox");
    m_maskTop.Bind(screen, "ImageSelectListBoxMaskTop");
    m_maskBottom.Bind(screen, "ImageSelectListBoxMaskBottom");
    BindButtonCallback(screen, "AcceptImageSelectButton", [this](Widget*) { Close(0); });
    BindButtonCallback(screen, "CancelImageSelectButton", [this](Widget*) { Close(1); });
    if (ListBoxExt* list = m_list.GetListBoxExt())
        m_selection = list->ConnectSelectionChanged([this](Widget* item, unsigned index)
                                                    { OnItemSelected(item, index); });
}

// An empty result tells BuildEntries that the theme has no name, so the entry is labelled by its
// file instead of a number.
const char* ImageSelectDialog::ThemeName(int theme)
{
    switch (theme)
    {
    case 1:
        return "Forest";
    case 2:
        return "Desert";
    case 3:
        return "Cave";
    case 4:
        return "Peak";
    default:
        return "";
    }
}

// Strips the extension, sorts by theme and name, then emits the rows with a separator between
// themes. With the none entry, two Forest files and one Desert file the rows are: none, separator,
// Forest 1, Forest 2, separator, Desert 1. Without the none entry the list starts at Forest 1.
std::vector<ImageSelectDialog::Entry>
ImageSelectDialog::BuildEntries(const std::vector<std::string>& files, const std::string& extension,
                                bool withNone, const std::string& noneLabel, const NameOf& nameOf)
{
    struct Found
    {
        std::string name;
        int theme;
    };
    std::vector<Found> found;
    for (const std::string& file : files)
    {
        const std::string name = FileNameOf(file);
        // Only the exact ending counts: "x.png.bak" is no picture.
        if (!EndsWith(name, extension) || name.size() == extension.size())
            continue;
        // A file called just ".png" was skipped above: its base would be empty, which is the name
        // of the none entry.
        const std::string base = name.substr(0, name.size() - extension.size());
        found.push_back({base, Simulator::GetThemeFromName(base.c_str())});
    }
    // The loop below starts a group whenever the theme changes, so files of one theme must lie
    // together. Sorting by name keeps the numbers independent of the order the files arrive in;
    // names compare as text, so "x10" comes before "x2".
    std::stable_sort(found.begin(), found.end(),
                     [](const Found& a, const Found& b)
                     { return a.theme != b.theme ? a.theme < b.theme : a.name < b.name; });

    std::vector<Entry> entries;
    if (withNone)
        entries.push_back({"", noneLabel, false});
    int previous = kNoPreviousTheme;
    int counter = 0;
    for (const Found& entry : found)
    {
        if (entry.theme != previous)
        {
            if (!entries.empty())
                entries.push_back({"", kSeparatorText, true});
            counter = 0;
            previous = entry.theme;
        }
        std::string label;
        const char* theme = ThemeName(entry.theme);
        if (*theme)
        {
            // Clouds and plain pictures share one count within a theme, so a group can read
            // "Forest 1", "Forest Clouds 2", "Forest 3".
            ++counter;
            // A plain number, so that the tenth entry reads "10".
            label = std::string(theme) +
                    (entry.name.find("cloud") != std::string::npos ? " Clouds " : " ") +
                    std::to_string(counter);
        }
        else
        {
            label = nameOf ? nameOf(entry.name) : std::string();
            if (label.empty())
                label = entry.name;
        }
        // The name goes in without its extension; Choose adds it again.
        entries.push_back({entry.name, label, false});
    }
    return entries;
}

void ImageSelectDialog::ResetList()
{
    // Entries and rows are cleared together, because OnItemSelected uses the row's index to look
    // up the entry.
    m_entries.clear();
    if (ListBoxExt* list = m_list.GetListBoxExt())
        list->Clear();
}

void ImageSelectDialog::OnShow()
{
    // The list is rebuilt at each showing, as folder and extension may differ from the last time.
    ResetList();
    std::vector<std::string> files;
    if (RepoBrowser* repo = RepoBrowser::GetInstance())
    {
        std::vector<RepoBrowser::Entry> found;
        repo->GetFilesInFolder(Filepath::Path(m_folder), m_extension, found);
        for (const RepoBrowser::Entry& entry : found)
            files.push_back(entry.path.ToString());
    }
    const StringPool* strings = StringPool::GetInstance();
    const char* none = strings ? strings->Resolve(kNoneTextId) : "";
    m_entries = BuildEntries(files, m_extension, m_withNone, none ? none : "",
                             [this](const std::string& name) { return GetDisplayName(name); });
    ListBoxExt* list = m_list.GetListBoxExt();
    if (!list)
        return;
    for (const Entry& entry : m_entries)
    {
        Widget* item = list->AddTextItem(entry.label, -1);
        if (!item)
            continue;
        // The row's widget carries the file name, which OnItemSelected reads back to make the
        // choice.
        item->SetName(entry.name);
        if (entry.separator)
            MarkSeparator(*item);
    }
    // Scrolls down from the top of the fresh list by the number of steps remembered for this kind.
    for (int i = 0; i < m_preselect; ++i)
        list->ScrollNext(true);
}

bool ImageSelectDialog::GetClickColour(Colour& colour) const
{
    if (!m_screen)
        return false;
    return gui::ReadColourTable(m_screen->GetLuaTable(), kClickColourKey, colour);
}

// Looks the file name up in the screen's Lua table of image names and resolves the text id found
// there. An empty result makes BuildEntries fall back to the file name.
std::string ImageSelectDialog::GetDisplayName(const std::string& name) const
{
    if (!m_screen)
        return std::string();
    LuaTable& table = m_screen->GetLuaTable();
    std::string text;
    if (!table.PushTable(kImageNamesKey))
        return text;
    table.GetRawString(name.c_str(), &text);
    // Matches the successful PushTable above, and comes before the later returns so that each of
    // them leaves the Lua stack balanced.
    table.PopTable();
    const StringPool* strings = StringPool::GetInstance();
    if (!strings || text.empty())
        return text;
    // A text id the strings lack leaves the file's own name.
    const std::string resolved = strings->Resolve(text.c_str());
    return resolved == StringPool::kMissingText ? std::string() : resolved;
}

void ImageSelectDialog::MarkSeparator(Widget& item) const
{
    if (TextExt* text = item.GetExt<TextExt>())
    {
        // Starts from the item's own colour, so a partial table changes only what it names.
        Colour colour = text->GetColour();
        if (GetClickColour(colour))
        {
            // The hover colour too: a separator is no choice and must not light up under the
            // cursor as one.
            text->SetColour(colour);
            text->SetHoverColour(colour);
        }
    }
    if (ButtonExt* button = item.GetExt<ButtonExt>())
        button->SetHighlighted(false);
}

int ImageSelectDialog::GetScrollPosition()
{
    ListBoxExt* list = m_list.GetListBoxExt();
    return list ? list->GetFirst() : 0;
}

void ImageSelectDialog::Choose(const std::string& name)
{
    // The none entry stays empty instead of becoming a bare ".amb"; "mist" becomes "mist.amb". It
    // is set before the handler runs, because the handler reads the choice from this dialog.
    m_chosen = name.empty() ? std::string() : name + m_extension;
    if (m_changeHandler)
        m_changeHandler(*this);
}

void ImageSelectDialog::OnItemSelected(Widget* item, unsigned index)
{
    // Separators have an empty name just like the none entry, so without the flag a click on one
    // would choose none.
    if (!item || index >= m_entries.size() || m_entries[index].separator)
        return;
    if (ListBoxExt* list = m_list.GetListBoxExt())
    {
        // A highlighted item partly under a mask scrolls into view one step at a time.
        const int side = MaskSide(*item);
        if (side < 0)
            list->ScrollPrev(true);
        else if (side > 0)
            list->ScrollNext(true);
    }
    Choose(item->GetName());
}

// Tells which mask covers part of the item: -1 the top one, 1 the bottom one, 0 neither. With the
// masks' edges at 100 and 400, an item from 90 to 120 gives -1, one from 390 to 420 gives 1, and
// one from 100 to 130 gives 0, since touching is no overlap. An item under both counts as under
// the top one.
int ImageSelectDialog::MaskOverlap(float itemTop, float itemBottom, float topMaskBottom,
                                   float bottomMaskTop)
{
    if (itemTop < topMaskBottom)
        return -1;
    if (itemBottom > bottomMaskTop)
        return 1;
    return 0;
}

int ImageSelectDialog::MaskSide(const Widget& item)
{
    const Widget* top = m_maskTop.GetBoundWidget();
    const Widget* bottom = m_maskBottom.GetBoundWidget();
    // Without both masks there is nothing to measure against, and the list does not scroll.
    if (!top || !bottom)
        return 0;
    // Vertical extents on screen: each widget's hit rectangle around its position.
    const float at = item.GetScreenPosition().y;
    return MaskOverlap(at + item.GetHitTopLeft().y, at + item.GetHitBottomRight().y,
                       top->GetScreenPosition().y + top->GetHitBottomRight().y,
                       bottom->GetScreenPosition().y + bottom->GetHitTopLeft().y);
}

// ---- LevelPropertiesDialog ----

LevelPropertiesDialog::LevelPropertiesDialog(GUIScreen* screen, Host* host)
    : ModalDialog(screen, "LevelPropertiesDialog"), m_host(host)
{
    BindButtonCallback(screen, "LevelPropertiesBackgroundButton",
                       [this](Widget*) { OnBackgroundButton(); });
    BindButtonCallback(screen, "LevelPropertiesAmbientButton",
                       [this](Widget*) { OnAmbientButton(); });
    BindButtonCallback(screen, "LevelPropertiesReturnButton",
                       [this](Widget*) { OnReturnButton(); });
}

// Null without a host, so callers test the result before using it.
Simulator* LevelPropertiesDialog::LevelSimulator() const
{
    return m_host ? &m_host->Session().GetSimulator() : nullptr;
}

void LevelPropertiesDialog::OnBackgroundButton()
{
    // Kind and old value are stored before Close, since its handler passes them to the image
    // dialog. The value read here is also what a cancel restores.
    m_type = kBackground;
    if (Simulator* simulator = LevelSimulator())
        m_value = simulator->GetBackgroundPicture();
    Close(0);
}

void LevelPropertiesDialog::OnAmbientButton()
{
    m_type = kAmbient;
    if (Simulator* simulator = LevelSimulator())
        m_value = simulator->GetAmbientPreset();
    Close(0);
}

void LevelPropertiesDialog::OnReturnButton()
{
    // Result 1 keeps the image dialog from opening, and with kNone PrepareImageSelect would refuse
    // as well.
    m_type = kNone;
    Close(1);
}

bool LevelPropertiesDialog::PrepareImageSelect(ImageSelectDialog& dialog)
{
    // Besides refusing an unset kind, this keeps m_type a valid index into m_remembered below.
    if (m_type != kBackground && m_type != kAmbient)
        return false;
    dialog.SetStartValue(m_value);
    dialog.SetChosen(m_value);
    // The background's settings serve as the default; the ambient kind replaces them below.
    dialog.SetExtension(".png");
    dialog.SetFolder(kBackgroundFolder);
    if (m_type == kAmbient)
    {
        dialog.SetExtension(".amb");
        dialog.SetFolder(kAmbientFolder);
    }
    // An ambient preset can be switched off, while a background picture can only be swapped for
    // another.
    dialog.SetWithNone(m_type == kAmbient);
    dialog.SetPreselect(m_remembered[m_type]);
    return true;
}

// Applies the dialog's current choice to the level without recording it, so browsing through many
// pictures leaves no trace in the editor's actions.
bool LevelPropertiesDialog::OnChangeImage(const ImageSelectDialog& dialog)
{
    Simulator* simulator = LevelSimulator();
    // The dialog lists the game's own pictures and presets. A name that is refused is warned
    // and changes nothing; a preset that does not run is warned and shows no moving pictures.
    switch (m_type)
    {
    case kBackground:
        if (m_host)
            m_host->Session().SetBackgroundPicture(dialog.GetChosen().c_str());
        return true;
    case kAmbient:
        if (simulator)
            (void)simulator->SetAmbientPreset(dialog.GetChosen().c_str());
        return true;
    default:
        Warning("LevelPropertiesDialog::OnChangeImage: Unknown type!\n");
        return false;
    }
}

bool LevelPropertiesDialog::OnEndSelectImage(ImageSelectDialog& dialog)
{
    // Applied even when the choice is unchanged, which is how a cancel brings the old picture back
    // after a preview.
    OnChangeImage(dialog);
    // An unchanged value ends here: nothing is recorded and the remembered scroll position stays
    // as it was.
    if (dialog.GetChosen() == m_value)
        return true;
    if (m_type != kBackground && m_type != kAmbient)
    {
        Warning("LevelPropertiesDialog::OnEndSelectImage: Unknown type!\n");
        return false;
    }
    // The new value is already in place, so the action is given the old one: going from "a.png" to
    // "b.png" passes "a.png". The object list is empty because the change concerns the level
    // itself.
    if (m_host)
        m_host->Record(std::make_unique<ChangePropertiesAction>(
            &m_host->Session(), std::vector<Object*>(), m_type, m_value.c_str()));
    // Kept per kind, so backgrounds and ambient presets each reopen at their own place in the
    // list.
    m_remembered[m_type] = dialog.GetScrollPosition();
    return true;
}
