#pragma once

// ChoicePopup: one of the two small popup windows of a pane that offer a list of choices
// (manuals, quick folders, masks, colours, fonts). Each pane has popup 1 and popup 2; they are
// created hidden with the pane and live as long as it. OpenChoice fills a popup with a choice
// set and shows or hides it; a choice hides both popups and hands the choice to the pane's host,
// which carries out what the set does with it. A right press on an item of the mask set or the
// quick-folder set asks the host to edit its stored value.

#include "platform/Window.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class FilePane;
class OwnerDrawList;

// The control id of the popup's list.
inline constexpr int kChoiceListId = 350;

// Choice sets by number, with the popup kind that shows them.
enum ChoiceSet : int {
    kChoiceMasks = 1, // popup 2: "MASK01" .. "MASK15" of section "Mask"
    kChoiceColours = 2, // popup 2: the eight colour roles
    kChoiceFonts = 3, // popup 2: the three fonts
    kChoiceManuals = 10, // popup 1: the nine manual topics
    kChoiceQuickFolders = 20, // popup 1: "DIR01" .. "DIR10" of section "QuickDir"
};

// The stored sets, whose items the host reads from the settings file: masks and quick folders.
bool IsStoredChoiceSet(int set);

// The items of a fixed choice set (cp932), as the popup lists them. Empty for the stored sets and
// for an unknown set.
std::vector<std::string> ChoiceItems(int set);

class ChoicePopup : public platform::Window {
public:
    // A hidden popup of kind 1 or 2 with its (empty) choice list, owned by `owner`, whose
    // environment it paints with.
    ChoicePopup(int kind, FilePane& owner);
    ~ChoicePopup() override;

    int Kind() const { return kind_; }
    FilePane& Owner() const { return owner_; }
    // The set last filled, 0 before the first.
    int CurrentSet() const { return currentSet_; }
    OwnerDrawList& ChoiceList() const { return *list_; }

    // Fills the popup with `set`, then shows or hides it: popup 1 shown with the same set hides
    // both popups and gives the focus to the pane; popup 1 shown with another set hides both and
    // shows popup 1; popup 2 shown with the same set hides popup 2; popup 2 shown with another
    // set is hidden and shown again; a hidden popup is shown.
    void OpenChoice(int set);

    // Sets the current set and names the popup after it ("マニュアル", "クイックフォルダ",
    // "マスク指定", "色指定", "フォント"), fills the list with its items, those of a stored set as the host
    // lists them (the quick-folder set alone accepts
    // dropped files), sizes the list to all its items and places the popup relative to the main
    // window (the owner's top-level window): popup 1 at (+150, +100), popup 2 at (+300, +100).
    void Fill(int set);

    // The shown state.
    bool IsShown() const { return shown_; }
    void ShowPopup();
    void HidePopup();

    // Item `index` chosen: hides both popups, gives the focus to the pane and hands the choice to
    // the host. An index outside the list does nothing.
    void Choose(int index);

    // The edit request of item `index` (a right press): for the mask set and the quick-folder
    // set only, hands it to the host and fills the popup again when the host changed the stored
    // value. Other sets and indexes outside the list do nothing.
    void EditItem(int index);

protected:
    platform::MessageResult OnMessage(
        std::uint32_t message, platform::WParam first, platform::LParam second) override;
    void OnPaint(platform::Dc& dc, const platform::Rect& dirty) override;

private:
    void HideBoth();

    int kind_;
    FilePane& owner_;
    int currentSet_ = 0;
    bool shown_ = false;
    std::unique_ptr<OwnerDrawList> list_;
};
