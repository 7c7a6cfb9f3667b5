// Random sequences of additions, removals, hovering, pressing, dragging, captures, dialogs,
// editing and clearing, from handlers and from outside. Run under AddressSanitizer
// (scripts/sanitize.sh) this finds any widget or listener reached after it was deleted.
#include "GuiTestSupport.h"
#include "gui/ButtonExt.h"
#include "gui/ListBoxExt.h"
#include "gui/ModalExt.h"
#include "gui/ParentExt.h"
#include "gui/RadialExt.h"
#include "gui/TextExt.h"

#include <gtest/gtest.h>
#include <random>

namespace
{
using namespace GuiTest;

// Drives a screen with random steps drawn from one seeded generator. Table writes widget
// definitions, Wire gives buttons handlers that change the screen, and Step picks the next action.
// Widgets are found again for each action through All and Any, and no pointer is kept between
// steps.
class RandomisedScreenTest : public GuiFixture
{
protected:
    // The test's own generator: the engine's generators are not touched.
    std::mt19937 rng;
    // Gives 0 to n - 1, and 0 for an n of zero or less, which also avoids a division by zero. The
    // remainder is taken unsigned, so it cannot be negative.
    int Pick(int n) { return n <= 0 ? 0 : int(rng() % unsigned(n)); }
    // A whole number from 0 to max - 1, such as 0 to 1023 for 1024. The value of max has to be at
    // least 1, or the remainder would divide by zero.
    float Coord(float max) { return float(rng() % unsigned(max)); }

    // Every widget of the screen, roots and children, weakly.
    std::vector<Util::WeakHandle<Widget>> All()
    {
        std::vector<Util::WeakHandle<Widget>> out;
        // A std::function and not a plain lambda, because the walk calls itself for the children
        // of each parent extension.
        std::function<void(const WidgetList&)> walk = [&](const WidgetList& list)
        {
            for (const auto& w : list)
            {
                out.push_back(w->GetHandle());
                if (const ParentExt* p = w->GetExt<ParentExt>())
                    walk(p->GetChildren());
            }
        };
        walk(screen->GetRoots());
        return out;
    }
    Widget* Any()
    {
        auto all = All();
        // Null on an empty screen. Step passes this result straight to calls such as RemoveWidget,
        // PushCapture and BringToFront, so those are tried with null as well.
        return all.empty() ? nullptr : all[size_t(Pick(int(all.size())))].Get();
    }

    std::string Table(int depth)
    {
        const int kind = Pick(7);
        // Only fifty names, so duplicates are common. The radial items 'w1' to 'w3' may therefore
        // match one widget, several or none.
        std::string name = "w" + std::to_string(rng() % 50);
        std::string t = "{ name = '" + name + "', position = { " + std::to_string(Pick(900)) +
                        ", " + std::to_string(Pick(700)) +
                        " }, width = " + std::to_string(10 + Pick(200)) +
                        ", height = " + std::to_string(10 + Pick(200));
        // Kind 4 passes this test and the one for kind >= 2 below, so it becomes a button that
        // also has children.
        if (kind == 0 || kind == 4)
            t += ", button_ext = { autofocusing = " + std::string(Pick(2) ? "true" : "false") +
                 ", activate_on_up = " + (Pick(2) ? "true" : "false") + " }";
        if (kind == 1)
            t += ", text_ext = { font = 'default', can_edit = true, text = 'abc' }";
        // The depth limit ends the recursion. A table started at depth 0 has at most three
        // children per widget on three further levels, 1 + 3 + 9 + 27 = 40 widgets. At depth 3 the
        // kinds 2, 3, 5 and 6 become plain widgets.
        if (kind >= 2 && depth < 3)
        {
            t += ", parent_ext = { children = {";
            for (int i = 0, n = Pick(4); i < n; ++i)
                t += Table(depth + 1) + ",";
            t += "} }";
            if (kind == 3)
                t += ", modal_ext = {}";
            if (kind == 5)
                t += ", listbox_ext = { items = { 'x', 'y', 'z' } }";
            if (kind == 6)
                t += ", radial_ext = { radius = 50, items = { 'w1', 'w2', 'w3' } }";
        }
        return t + " }";
    }

    // Sets a handler on the given widget only; buttons nested in its table get none. Null and
    // widgets without a button are passed over.
    void Wire(Widget* w)
    {
        if (!w)
            return;
        ButtonExt* button = w->GetExt<ButtonExt>();
        if (!button)
            return;
        // Handlers that change the screen while their own event runs.
        switch (Pick(6))
        {
        case 0:
            button->SetClickCallback([this](Widget* self) { screen->RemoveWidget(self); });
            break;
        case 1:
            button->SetClickCallback(
                [this](Widget* self)
                {
                    // A root has no parent, so for it the click changes nothing. For a child, the
                    // widget whose handler is running goes together with its parent.
                    if (Widget* parent = self->GetParent())
                        screen->RemoveWidget(parent);
                });
            break;
        case 2:
            button->SetClickCallback([this](Widget*) { screen->Clear(); });
            break;
        case 3:
            button->SetClickCallback(
                [this](Widget*)
                {
                    // The widget is picked when the click happens, not when the handler is set, so
                    // it may be any widget then on the screen.
                    if (Widget* other = Any())
                        if (ModalExt* m = other->GetExt<ModalExt>())
                            m->Open();
                });
            break;
        case 4:
            button->SetClickCallback([this](Widget*) { screen->CloseAllModals(); });
            break;
        default:
            // Nothing in the handler takes this capture back. It lasts until another step removes
            // it, or the widget or the whole screen goes.
            button->SetClickCallback([this](Widget* self) { screen->PushCapture(self); });
            break;
        }
    }

    // Twenty equally likely cases, of which additions take two, cursor moves three and ticks two.
    // Moves are the most frequent so that presses and releases land on many different widgets.
    void Step()
    {
        switch (Pick(20))
        {
        case 0:
        case 1:
        {
            auto w = LoadWidget(screen.get(), nullptr, Table(0));
            // Wired before it is handed over, since the move into AddWidget leaves w empty.
            Wire(w.get());
            screen->AddWidget(std::move(w));
            break;
        }
        case 2:
            screen->RemoveWidget(Any());
            break;
        case 3:
            if (Widget* w = Any())
                if (ParentExt* p = w->GetExt<ParentExt>())
                {
                    // Starts at depth 2, so one addition brings at most 1 + 3 widgets. The parent
                    // may itself lie at any depth, so repeated additions can nest deeper than
                    // Table alone does.
                    auto c = LoadWidget(screen.get(), w, Table(2));
                    Wire(c.get());
                    p->AddChild(std::move(c));
                }
            break;
        case 4:
        case 5:
        case 6:
            Move(Coord(1024), Coord(768));
            break;
        case 7:
            Press(1 + Pick(2));
            break;
        case 8:
            // The button is drawn separately from the one pressed, so releases also come without a
            // matching press.
            Release(1 + Pick(2));
            break;
        case 9:
            screen->PushCapture(Any());
            break;
        case 10:
            screen->RemoveCapture(Any());
            break;
        case 11:
            if (Widget* w = Any())
                if (ModalExt* m = w->GetExt<ModalExt>())
                {
                    const int action = Pick(5);
                    if (action == 0)
                        m->Open();
                    else if (action == 1)
                        m->Close(Pick(4));
                    else if (action == 2)
                        m->CloseNow(1);
                    else if (action == 3)
                        m->Cancel();
                    else
                        m->SetInstant(Pick(2));
                }
            break;
        case 12:
        case 13:
            // Steps of 0, 0.05 or 0.1 seconds. A step of zero still runs the queued additions and
            // removals.
            Tick(Pick(3) * 0.05f);
            break;
        case 14:
            if (Widget* w = Any())
                if (TextExt* t = w->GetExt<TextExt>())
                    Pick(2) ? t->BeginEditing(Pick(3)) : t->EndEditing();
            break;
        case 15:
            Pick(2) ? Type("ab c") : Key(Pick(2) ? SDL_SCANCODE_ESCAPE : SDL_SCANCODE_RETURN);
            break;
        case 16:
            // A full clear comes about once in 200 steps, 1 in 20 times 1 in 10, or some fifteen
            // times in a run of 3000. The screen has time to fill up in between.
            if (Pick(10) == 0)
                screen->Clear();
            else
                screen->BringToFront(Any());
            break;
        case 17:
            if (Widget* w = Any())
                if (ListBoxExt* l = w->GetExt<ListBoxExt>())
                    Pick(2) ? l->RemoveItem(Pick(4)) : void(l->AddTextItem("n", Pick(5) - 2));
            break;
        case 18:
            if (Widget* w = Any())
                if (RadialExt* r = w->GetExt<RadialExt>())
                    r->SetItemVisible(r->GetItem(size_t(Pick(3))), Pick(2));
            break;
        default:
            Wheel(Pick(2) ? 1 : -1);
            break;
        }
        // Whatever the screen names must be alive (weak handles answer null otherwise).
        if (Widget* hover = screen->GetHover())
        {
            // Reading the name touches the widget's memory, so a hover pointer to a deleted widget
            // shows up under AddressSanitizer.
            EXPECT_FALSE(hover->GetName().empty());
        }
    }
};

TEST_F(RandomisedScreenTest, NothingIsReachedAfterItWasDeleted)
{
    for (unsigned seed = 1; seed <= 40; ++seed)
    {
        SCOPED_TRACE(seed);
        // Seeded afresh for each round, so the choices of one seed do not depend on the rounds
        // before it. The trace names the seed when a check fails.
        rng.seed(seed);
        screen->Clear();
        ASSERT_TRUE(Load("dispatch"));
        for (int i = 0; i < 3000; ++i)
            Step();
        screen->Clear();
        // After a clear no listener or capture may be left over, as each would refer to a widget
        // that is gone.
        EXPECT_EQ(screen->GetListenerCount(), 0u);
        EXPECT_EQ(screen->GetCapture(), nullptr);
    }
}
} // namespace
