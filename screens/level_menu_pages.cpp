// The level grid's pages: layout of the buttons on pages, page moves, dots and swipes.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

#include "engine/camera.h"
#include "engine/ease.h"
#include "engine/object.h"
#include "engine/screen_layout.h"
#include "engine/tween.h"
#include "engine/widgets.h"
#include "screens/level_menu.h"

namespace Quorvel_tangram {

namespace {

// Which attached buttons show: the current page only, or every page while one moves.
void forAttached(const LevelMenu& menu, const std::function<void(engine::Object&, std::int32_t)>& fn) {
  // k counts only the buttons under btnParent, in buttonArray order, so empty or detached entries
  // leave no gaps. Callers get the page as k / per, so layout, visibility and label must all take
  // their index from here to agree.
  std::int32_t k = 0;
  for (const auto& ref : menu.buttonArray) {
    engine::Object* b = ref.get();
    if (!b || b->parent() != menu.btnParent.get()) continue;
    fn(*b, k++);
  }
}

// An arrow that leads nowhere shows asleep: its button dimmed and its caption grey.
void showArrow(engine::Object* arrow, bool leads) {
  if (!arrow) return;
  if (auto* button = arrow->getComponent<engine::Button>()) button->setInteractable(leads);
  if (auto* caption = arrow->getComponentInChildren<engine::Text>())
    caption->setColor(leads ? engine::Color{0.96f, 0.96f, 0.96f, 1} : engine::Color{0.55f, 0.57f, 0.62f, 1});
}

}  // namespace

float LevelMenu::pageX(std::int32_t p) const {
  if (p >= 0 && p < static_cast<std::int32_t>(groups.size()) && groups[p])
    return groups[p]->transform().localPosition().x;
  // A page without a group object falls back to even spacing, with page 0 at x = 0.
  return static_cast<float>(p) * pageSpacing();
}

// Order matters here: placing the buttons yields the count, the count gives pages, and page is
// clamped to that before the container, dots and arrows read it.
void LevelMenu::layoutPages() {
  if (!btnParent) return;
  const std::int32_t per = std::max(perpage, 1);
  const std::int32_t wanted = engine::landscapeWindow() && landscapeColumns > 0 ? landscapeColumns : columns;
  // Keeping cols between 1 and per avoids a division by zero below and a row wider than a page;
  // rows then rounds up, so 9 buttons in 4 columns take 3 rows.
  const std::int32_t cols = std::clamp(wanted, 1, per);
  const std::int32_t rows = (per + cols - 1) / cols;
  std::int32_t count = 0;
  forAttached(*this, [&](engine::Object& b, std::int32_t k) {
    // With per = 20 and cols = 5, button 27 is on page 1 as cell 7, so row 1, column 2. That is
    // the middle column, so x equals pageX(1); with 4 rows, y is half a cell above the centre.
    const std::int32_t p = k / per, cell = k % per, r = cell / cols, c = cell % cols;
    const float x = pageX(p) + (static_cast<float>(c) - static_cast<float>(cols - 1) / 2.0f) * cellSize.x;
    const float y = (static_cast<float>(rows - 1) / 2.0f - static_cast<float>(r)) * cellSize.y;
    b.transform().setLocalPosition({x, y, 0});
    count = k + 1;
  });
  // Rounds up, so 41 buttons at 20 a page make 3 pages; with no buttons there is still one page,
  // which keeps the clamp range below valid.
  pages = std::max<std::int32_t>(1, (count + per - 1) / per);
  page = std::clamp(page, 0, pages - 1);
  if (gContainer) {
    // A page move still running would pull the container away from the position set next, so it is
    // cancelled and isMoving is cleared here without waiting for dotclicked.
    engine::Tweens::cancel(gContainer.get());
    isMoving = false;
    gContainer->transform().setLocalPosition({-pageX(page), gContainer->transform().localPosition().y, 0});
  }
  // The dots of this difficulty's pages, centred under the grid.
  for (std::size_t p = 0; p < pageDots.size(); ++p) {
    engine::Object* image = pageDots[p].get();
    if (!image) continue;
    engine::Object* holder = image->parent() ? image->parent() : image;
    const bool used = static_cast<std::int32_t>(p) < pages;
    holder->setActive(used && pages > 1);
    // Three pages put their dots at -1, 0 and 1 times dotSpacing; a single page shows none.
    holder->transform().setLocalPosition(
        {(static_cast<float>(p) - static_cast<float>(pages - 1) / 2.0f) * dotSpacing, 0, 0});
  }
  setpageDot();
  showPageButtons(false);
}

void LevelMenu::showPageButtons(bool all) {
  const std::int32_t per = std::max(perpage, 1);
  forAttached(*this, [&](engine::Object& b, std::int32_t k) { b.setActive(all || k / per == page); });
}

void LevelMenu::setpageDot() {
  if (pageLabel) {
    // The numbers of the levels on the page shown: a page of locked buttons still tells where it is.
    std::int32_t first = 0, last = 0;
    forAttached(*this, [&](engine::Object& b, std::int32_t k) {
      if (k / std::max(perpage, 1) != page) return;
      // The level number follows a five-character prefix in the button's name. A result of 0
      // counts as "not set yet" for first, and a page without buttons ends with an empty label.
      const std::int32_t n = std::atoi(b.name().c_str() + 5);
      if (!first) first = n;
      last = n;
    });
    pageLabel->setText(first ? std::to_string(first) + " - " + std::to_string(last) : "");
  }
  for (std::size_t p = 0; p < pageDots.size(); ++p)
    if (engine::Object* image = pageDots[p].get())
      if (auto* img = image->getComponent<engine::Image>())
        img->setColor({1, 1, 1, static_cast<std::int32_t>(p) == page ? 1.0f : 0.5f});
  showArrow(arrowLeft.get(), page > 0);
  showArrow(arrowRight.get(), page + 1 < pages);
}

void LevelMenu::goToPage(std::int32_t p) {
  if (!gContainer) return;
  // page changes before the slide starts, while the dots, label and arrows follow in dotclicked
  // when it ends. Every attached button is shown meanwhile, because the old and new pages are both
  // in view.
  page = std::clamp(p, 0, pages - 1);
  isMoving = true;
  showPageButtons(true);
  // The tween belongs to gContainer, so its completion checks that this menu still exists.
  engine::Ref<LevelMenu> self = this;
  engine::Tweens::moveLocalX(gContainer.get(), -pageX(page), kPageMoveSeconds)
      .setEase(engine::Ease::OutExpo)
      .setIgnoreTimeScale()
      .setOnComplete([self] {
        if (self) self->dotclicked();
      });
}

void LevelMenu::GoRight() {
  if (!canmove || page + 1 >= pages) return;
  goToPage(page + 1);
}

void LevelMenu::GoLeft() {
  if (!canmove || page <= 0) return;
  goToPage(page - 1);
}

void LevelMenu::clickDot(engine::Object& dotImage) {
  const engine::Object* holder = dotImage.parent();
  // The page index is read after the first four characters of the holder's name; goToPage clamps
  // it.
  if (!holder || holder->name().size() <= 4) return;
  goToPage(std::atoi(holder->name().c_str() + 4));
}

// Going to the current page slides a dragged container back into place and ends in dotclicked,
// which hides the other pages again.
void LevelMenu::returnPage() { goToPage(page); }

void LevelMenu::dotclicked() {
  isMoving = false;
  setpageDot();
  showPageButtons(false);
}

void LevelMenu::move(float dis) {
  if (!canmove || !mainContainer) return;
  // Setup for the first step of a drag from rest; later steps skip it, as isMoving stays set until
  // dotclicked or layoutPages clears it.
  if (!isMoving) {
    isMoving = true;
    if (gContainer) engine::Tweens::cancel(gContainer.get());
    showPageButtons(true);
  }
  for (engine::Object* child : mainContainer->children()) child->transform().translateSelf({dis, 0, 0});
}

void LevelMenu::swipePage(float force) {
  if (!gContainer) return;
  // Centre of the current page across the grid area, 0 at its left edge and one width at its right.
  const float width = engine::kReferenceWidth;
  // At rest the container sits at -pageX(page), so x is width / 2; dragging 100 units left lowers
  // it by 100.
  const float x = gContainer->transform().localPosition().x + pageX(page) + width / 2.0f;
  // Below one reference width per second, the distance dragged decides; a faster release turns the
  // page on any displacement from the middle, unless there is no page on that side.
  const bool slow = std::fabs(force) < 1.0f;
  const bool next = slow ? x < width / 4.0f : x < width / 2.0f;
  const bool previous = slow ? x > width : x > width / 2.0f;
  if (next && page + 1 < pages)
    goToPage(page + 1);
  else if (previous && page > 0)
    goToPage(page - 1);
  else
    returnPage();
}

}  // namespace Quorvel_tangram
