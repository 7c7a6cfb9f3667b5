// The level editor's level property dialogs. LevelPropertiesDialog asks which property to
// change (background picture or ambient preset) and hands over to ImageSelectDialog, which
// lists the pictures or presets grouped by theme, previews the highlighted one at once, and on
// acceptance leaves an undoable change in the editor's history.
#pragma once

#include "gui/ModalDialog.h"
#include "gui/ProxyWidget.h"
#include "math/Colour.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CreatorAction;
class EditSession;
class Simulator;

class ImageSelectDialog : public ModalDialog
{
public:
    // One line of the list: a picture or preset (name without extension; "" for the
    // no-ambient entry) or a separator between two themes.
    struct Entry
    {
        std::string name;
        std::string label;
        bool separator = false;
    };

    explicit ImageSelectDialog(GUIScreen* screen);

    // The display name of a file of no theme (its name without folder and extension); empty
    // when it has none.
    using NameOf = std::function<std::string(const std::string& name)>;

    // The list for the files found: only names that end in the extension (".png" keeps
    // "a.png", not "a.png.bak"), sorted by theme and then by name; a separator ". . ." between
    // two themes; a theme's entries are labelled "<Theme> 1", "<Theme> 2", ... ("Clouds" for
    // a name with "cloud"), others by the display name `nameOf` gives them, else by their own
    // name. With the none entry the list starts with it, labelled `noneLabel`.
    static std::vector<Entry> BuildEntries(const std::vector<std::string>& files,
                                           const std::string& extension, bool withNone,
                                           const std::string& noneLabel, const NameOf& nameOf = {});
    // The theme's name in the list: 1 "Forest", 2 "Desert", 3 "Cave", 4 "Peak"; else "".
    static const char* ThemeName(int theme);

    void OnShow() override;
    // Empties the list.
    virtual void ResetList();

    void SetStartValue(const std::string& value) { m_startValue = value; }
    const std::string& GetStartValue() const { return m_startValue; }
    void SetFolder(const std::string& folder) { m_folder = folder; }
    const std::string& GetFolder() const { return m_folder; }
    void SetExtension(const std::string& extension) { m_extension = extension; }
    const std::string& GetExtension() const { return m_extension; }
    void SetWithNone(bool withNone) { m_withNone = withNone; }
    bool IsWithNone() const { return m_withNone; }
    void SetPreselect(int index) { m_preselect = index; }
    int GetPreselect() const { return m_preselect; }
    void SetChosen(const std::string& chosen) { m_chosen = chosen; }
    const std::string& GetChosen() const { return m_chosen; }
    void SetChangeHandler(std::function<void(const ImageSelectDialog&)> handler)
    {
        m_changeHandler = std::move(handler);
    }
    // The list's scroll position (the first shown item).
    int GetScrollPosition();
    // The entries the list shows now.
    const std::vector<Entry>& GetEntries() const { return m_entries; }
    // An entry was highlighted: chosen := its name plus the extension (empty stays empty).
    void Choose(const std::string& name);

    // The screen's global click colour (the table "ClickColour" = { r, g, b, alpha }, each key
    // optional over `colour`); false, `colour` unchanged, when the screen has none. The theme
    // separators of the list are drawn in it.
    bool GetClickColour(Colour& colour) const;
    // The display name the screen gives a picture or preset of no theme (the table
    // "ImageNames" = { [name] = "$<text id>" }, resolved through the strings); empty when it
    // names none.
    std::string GetDisplayName(const std::string& name) const;

    // Where an item of these vertical screen extents stands against the list's masks: -1 when
    // it reaches above the lower edge of the top mask (partly hidden there), 1 when it reaches
    // below the upper edge of the bottom mask, else 0.
    static int MaskOverlap(float itemTop, float itemBottom, float topMaskBottom,
                           float bottomMaskTop);

private:
    void OnItemSelected(Widget* item, unsigned index);
    // MaskOverlap for a list item on the screen; 0 without both masks.
    int MaskSide(const Widget& item);
    // A separator item: drawn in the click colour and never highlighted.
    void MarkSeparator(Widget& item) const;

    ProxyWidget m_list;
    ProxyWidget m_maskTop;
    ProxyWidget m_maskBottom;
    std::string m_chosen;
    std::string m_startValue;
    std::string m_folder;
    std::string m_extension;
    bool m_withNone = false;
    int m_preselect = 0;
    std::function<void(const ImageSelectDialog&)> m_changeHandler;
    std::vector<Entry> m_entries;
    Util::Connection m_selection;
};

class LevelPropertiesDialog : public ModalDialog
{
public:
    enum Type
    {
        kBackground = 0,
        kAmbient = 1,
        kNone = 2,
    };
    static constexpr const char* kBackgroundFolder = "DATA:Background/Background/";
    static constexpr const char* kAmbientFolder = "DATA:Background/Ambient/Preset/";

    // What the dialog asks of the editor it changes the level for.
    class Host
    {
    public:
        virtual ~Host() = default;
        // The level's editing session: its level's pictures and preset, and what the change is
        // made over.
        virtual EditSession& Session() = 0;
        // Records the undoable change of a property.
        virtual void Record(std::unique_ptr<CreatorAction> change) = 0;
    };

    // The host is borrowed and outlives the dialog; without one the dialog changes nothing.
    LevelPropertiesDialog(GUIScreen* screen, Host* host);

    // The three buttons.
    void OnBackgroundButton();
    void OnAmbientButton();
    void OnReturnButton();

    // False for "return"; else prepares the image dialog for the property asked for.
    bool PrepareImageSelect(ImageSelectDialog& dialog);
    // Applies the image dialog's chosen value at once (live preview).
    bool OnChangeImage(const ImageSelectDialog& dialog);
    // Applies it and, when it differs from the value before, records the undoable change.
    bool OnEndSelectImage(ImageSelectDialog& dialog);

    int GetType() const { return m_type; }
    void SetType(int type) { m_type = type; }
    const std::string& GetValue() const { return m_value; }
    int GetRememberedIndex(int type) const
    {
        return type == 0 || type == 1 ? m_remembered[type] : 0;
    }

private:
    // The host's level; null without a host.
    Simulator* LevelSimulator() const;

    Host* m_host;
    int m_type = kNone;
    std::string m_value;
    int m_remembered[2] = {0, 0};
};
