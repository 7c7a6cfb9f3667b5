// The toolbar: the item palette of the creator screens. Each item shows a live object made
// only for the toolbar; in the Builder each item is one slot of the puzzle, in the editor one
// kind of object that never runs out (collectibles excepted).
#pragma once

#include "creator/edit/ItemKind.h"
#include "creator/edit/ItemStock.h"
#include "gui/ProxyWidget.h"
#include "math/Vector2F.h"
#include "object/ObjectHandle.h"
#include "object/ObjectStore.h"
#include "util/Signal.h"

#include <cstddef>
#include <string>
#include <vector>

class GUIScreen;
class LuaTable;
class Object;
class Widget;

// A count shown over a button (the menu button's "MenuButtonBadge"): shown only while it is
// enabled and the count is above 0.
class CountBadge
{
public:
    // Binds the widget, writes the count into its text ("%d") and hides it.
    void Bind(GUIScreen* screen, const char* name, int count = 0);
    void SetEnabled(bool enabled);
    bool IsShown() const;
    int GetCount() const { return m_count; }

private:
    ProxyWidget m_widget;
    bool m_enabled = true;
    int m_count = 0;
};

class Toolbar : public ItemStock
{
public:
    static constexpr int kToolbarGuid = 10000; // toolbar objects take GUIDs from here on
    static constexpr int kCollectibleSlots = 3;

    struct Item
    {
        ObjectHandle object;
        std::string blueprint;
        // The item shows its "toolbar" look (else its "outline").
        bool available = true;
        // Builder: the slot holds its item.
        bool highlighted = true;
        ItemKind kind = ItemKind::kPiece;
    };

    // What the toolbar asks of the Creator that owns it. Every answer has a neutral default
    // (all unlocked, no message, no clone taken, no effect or sound, the origin, forest).
    class Host
    {
    public:
        virtual ~Host() = default;
        // The blueprint is unlocked for the player (editor mode).
        virtual bool IsUnlocked(const std::string& blueprint) const
        {
            (void)blueprint;
            return true;
        }
        // A message of the creator screen ("$00323", "$00324").
        virtual void ShowMessage(const char* text) { (void)text; }
        // Where a clone given out is made: the store of the level it goes into (null: the
        // object manager's own, until it joins a level).
        virtual ObjectStore* LevelStore() { return nullptr; }
        // A new object taken from the toolbar at the cursor; `from` is the item's position.
        // Without a host the clone stays in the level where it was made.
        virtual void GiveOut(Object* clone, const Vector2F& from)
        {
            (void)clone;
            (void)from;
        }
        // The effect "World/hint" at an item and the sound of a return.
        virtual void HintEffect(Object* object) { (void)object; }
        virtual void PlaySound(const char* event) { (void)event; }
        // The cursor in level units (where a clicked item gives out its clone).
        virtual Vector2F Cursor() const { return Vector2F(); }
        // The level's theme: 1 forest, 2 desert, 3 cave, 4 peak, anything else forest.
        virtual int Theme() const { return 0; }
    };

    // The screen table that holds an item's tooltip, and the names of its texts.
    static constexpr const char* kTooltipTemplate = "ItemTooltip";
    static constexpr const char* kTooltipHeader = "ItemTTHeader";
    static constexpr const char* kTooltipBody = "ItemTTBody";
    // The theme's ledge picture (theme as above), which a ledge taken from the toolbar wears.
    static std::string ThemePlatformImage(int theme);
    // The frame of the platform item's icon for a theme: 0 forest, 1 desert, 2 cave, 3 peak.
    static int ThemeFrame(int theme);

    // `host` is borrowed and outlives the toolbar; null answers neutrally.
    explicit Toolbar(Host* host = nullptr);
    virtual ~Toolbar();
    Toolbar(const Toolbar&) = delete;
    Toolbar& operator=(const Toolbar&) = delete;

    // Shows the items in the screen's list box `listName` (and its scroll bar and bottom bars):
    // each item a list item showing its object; a click on one is ClickItem at the cursor.
    // Without the list the toolbar keeps its items alone (headless).
    void BindList(GUIScreen* screen, const char* listName);
    bool IsListBound() const { return m_list.IsBound(); }
    void SetEditorMode(bool editor) { m_editorMode = editor; }
    bool IsEditorMode() const { return m_editorMode; }

    // Adds one item (index -1: at the end). In editor mode a blueprint is added once.
    void AddItem(const char* blueprint, int index);
    // Removes every item and its object; collectible slots back to 3.
    void Clear();
    void SetVisible(bool visible);
    bool IsVisible() const { return m_visible; }
    unsigned GetItemCount() const { return static_cast<unsigned>(m_items.size()); }
    Object* GetItemObject(int index) const;
    const Item* GetItem(int index) const;
    // Items whose slot holds its item (Builder).
    unsigned CountAvailable() const;
    int GetCollectibleSlots() const { return m_collectibleSlots; }

    // "ToolbarItems" = { [i] = { blueprint = name } } in list order, keys from 1.
    [[nodiscard]] bool Save(LuaTable& table) const;
    // Reads "ToolbarItems" when present; an entry without a text "blueprint" is skipped.
    bool LoadFromLua(LuaTable& table);

    // A click on the item at index: an available item gives out a clone at the cursor.
    void ClickItem(int index, const Vector2F& cursor);
    // The object of that blueprint comes back: Builder, the nearest empty slot scanning from
    // the left; editor, its item (collectible slots back). A blueprint without an item is
    // added at the end.
    void ReturnItem(const char* blueprint, const Vector2F* position, bool withEffect) override;
    // The first item of that blueprint gives one out (undo of a return).
    void TakeItem(const char* blueprint) override;
    void TakeItemAt(int index);
    // Editor: every item not unlocked becomes available.
    void UnlockAll();
    // Editor: the ledge item's icon shows the level theme's ledge.
    void RefreshPlatformIcon();

private:
    void SetAvailable(Item& item, bool available);
    // The item's tooltip from its blueprint's help texts (none without help text).
    void AddTooltip(Widget* widget, const Object& object);
    // Shows or refuses the tooltip of the item at index.
    void EnableTooltip(size_t index, bool enabled);
    bool IsUnlocked(const std::string& blueprint) const;
    // The list item of an item (null without the list).
    Widget* GetItemWidget(size_t index);
    void RefreshListItem(size_t index);
    void RefreshScrollBar();

    // The items' objects, made for the toolbar alone (a clone given out is made into the
    // level's store): they go at Clear and with the toolbar.
    ObjectStore m_shown;
    std::vector<Item> m_items;
    Host m_neutralHost;
    Host& m_host;
    bool m_editorMode = false;
    bool m_visible = true;
    int m_collectibleSlots = kCollectibleSlots;
    GUIScreen* m_screen = nullptr;
    ProxyWidget m_list;
    ProxyWidget m_scrollBar;
    ProxyWidget m_bottomBar;
    ProxyWidget m_bottomBarBehind;
    ProxyWidget m_bottomBarVertical;
    Util::Connection m_listClicks;
};
