/*
 * Shows the sprites, animations and sounds found in the resource folders as pages of cells under a
 * title bar with two arrows. Scan fills three sorted path lists, Paginate cuts them into Page
 * records, and ShowPage destroys the old cells and builds those of the current page. Start must
 * run before pages are shown, because it makes the title and arrows that ShowPage updates. After
 * that, Update handles keys, layout changes and the tint of the playing sound, while LateUpdate
 * steps the animations through their states. The page capacities in Paginate and the grids in the
 * Build methods must agree.
 */
#include "app/gallery/AssetGallery.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/AnimatorController.h"
#include "engine/render/Animator.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Resources.h"
#include "engine/time/Time.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIRoot.h"
#include "engine/ui/UISprite.h"

namespace gallery {

using namespace engine;

namespace fs = std::filesystem;

namespace {

// Used for the layout when the gallery is under no UIRoot and so has no real width to ask for.
constexpr float kReferenceWidth = 1334.f;
constexpr float kTitleY = 335.f;
// The band the cells share: below the title bar, above the bottom edge.
constexpr float kAreaTop = 290.f;
// Together with kAreaTop this centres the grids at y = (290 - 365) / 2 = -37.5. The band is 655
// units high; a taller grid runs out of it, as nothing shrinks the cells to fit.
constexpr float kAreaBottom = -365.f;
// Taken off the cell's drawn size, not added to the spacing, so the grid stays columns x cellWidth
// wide.
constexpr float kCellGap = 8.f;
constexpr float kNameHeight = 22.f;
// A state is shown at least this long (a short non-looping one is replayed meanwhile).
constexpr float kMinStateSeconds = 1.6f;

constexpr Color kCellColor{1.f, 1.f, 1.f, 0.07f};
constexpr Color kNameColor{0.86f, 0.93f, 1.f, 1.f};
constexpr Color kStateColor{1.f, 0.85f, 0.45f, 1.f};
constexpr Color kErrorColor{1.f, 0.45f, 0.4f, 1.f};
constexpr Color kPlayingColor{1.f, 0.8f, 0.3f, 1.f};
constexpr Color kOutline{0.04f, 0.1f, 0.18f, 1.f};

const char* const kButtonSprite = "Sprites/UI/Button";
const char* const kPrevSprite = "Sprites/UI/ButtonPrev";
const char* const kNextSprite = "Sprites/UI/ButtonNext";

const char* SectionName(AssetGallery::Section s) {
    switch (s) {
        case AssetGallery::Section::Sprites: return "Sprites";
        case AssetGallery::Section::Animations: return "Animations";
        case AssetGallery::Section::Sounds: return "Sounds";
    }
    // Reached only for a value outside the enumerators, such as one made by a cast.
    return "";
}

// Every file under <root>/Resources/<folder> whose extension is one of `extensions`, as a resource path
// ("Sprites/UI/Button.svg"; without the extension when `keepExtension` is false). The first root to hold
// a path wins, as in Resources::Find.
std::vector<std::string> ListResources(const std::string& folder, std::initializer_list<std::string_view> extensions,
                                       bool keepExtension) {
    // A set both sorts the paths and merges equal ones. That is how a path present under two
    // roots, or "bite.wav" and "bite.ogg" once their extensions are dropped, ends up as one entry.
    std::set<std::string> found;
    for (const fs::path& root : Resources::roots()) {
        const fs::path base = root / "Resources";
        std::error_code ec;
        if (!fs::is_directory(base / folder, ec)) continue;
        // The error_code forms keep an unreadable folder from throwing. An error ends the walk of
        // this root with a warning, and what was found until then is kept.
        fs::recursive_directory_iterator it(base / folder, fs::directory_options::skip_permission_denied, ec);
        for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            std::error_code fileEc;
            if (!it->is_regular_file(fileEc)) continue;
            const std::string ext = it->path().extension().string();
            // The comparison is case-sensitive, so ".PNG" is not listed for ".png".
            if (std::find(extensions.begin(), extensions.end(), ext) == extensions.end()) continue;
            // Relative to Resources and not to the folder itself, so the path keeps its "Sprites/"
            // or "Audios/" prefix.
            fs::path rel = it->path().lexically_relative(base);
            if (!keepExtension) rel.replace_extension();
            const std::string path = rel.generic_string();
            // A name the loaders would refuse cannot be shown either.
            if (Resources::IsSafeRelative(path)) found.insert(path);
        }
        if (ec) Debug::LogWarning("AssetGallery: cannot read " + (base / folder).string() + ": " + ec.message());
    }
    return {found.begin(), found.end()};
}

// The name a cell shows: the path under its section's folder, without the extension.
std::string DisplayName(const std::string& path) {
    // "Sprites/UI/Button.svg" becomes "UI/Button". Without a slash, find returns npos and adding 1
    // wraps to 0, which keeps the whole text.
    std::string name = path.substr(path.find('/') + 1);
    const auto slash = name.rfind('/');
    const auto dot = name.rfind('.');
    // A dot counts only after the last slash, so a folder name such as "v1.2" is not cut.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) name.erase(dot);
    return name;
}

// x and y are relative to the parent, so the parts of a cell are placed from its centre.
GameObject* Child(const std::string& name, GameObject& parent, float x, float y) {
    GameObject* g = GameObject::Create(name, &parent.transform());
    g->transform().SetLocalPosition({x, y, 0.f});
    return g;
}

UILabel* AddLabel(GameObject& g, const std::string& text, float fontSize, float width, float height, Color color,
                  int depth) {
    auto* label = g.AddComponent<UILabel>();
    label->SetDimensions(width, height);
    label->fontSize = fontSize;
    label->color = color;
    label->depth = depth;
    label->SetText(text);
    return label;
}

UISprite* AddBox(GameObject& g, float width, float height, Color color, int depth) {
    auto* box = g.AddComponent<UISprite>();
    box->SetDimensions(width, height);
    box->color = color;
    box->depth = depth;
    return box;
}

// Sizes `picture` to its sprite scaled to fit a box, keeping its proportions (nothing for no sprite).
void FitInto(UISprite& picture, float boxWidth, float boxHeight) {
    // Also keeps the divisions below away from a zero width or height.
    if (!picture.sprite || picture.sprite->width() <= 0.f || picture.sprite->height() <= 0.f) {
        picture.SetDimensions(0.f, 0.f);
        return;
    }
    const float w = picture.sprite->width(), h = picture.sprite->height();
    // The smaller ratio makes both sides fit: a 200 x 100 sprite in a 120 x 90 box gets min(0.6,
    // 0.9) = 0.6 and becomes 120 x 60. Small sprites are enlarged the same way.
    const float scale = std::min(boxWidth / w, boxHeight / h);
    picture.SetDimensions(w * scale, h * scale);
}

}  // namespace

void AssetGallery::Reflect(TypeInfo<AssetGallery>& t) {
    // Setting the page goes through SetPage and rebuilds at once. The layout values are plain
    // fields, so a change to them is noticed by comparison in Update.
    t.Property("page", &AssetGallery::page, &AssetGallery::SetPage)
        .Property("pageCount", &AssetGallery::pageCount)
        .Property("pageTitle", &AssetGallery::pageTitle)
        .Property("shownNames", &AssetGallery::shownNames)
        .Property("sprites", &AssetGallery::sprites)
        .Property("animations", &AssetGallery::animations)
        .Property("clips", &AssetGallery::clips)
        .Field("cellWidth", &AssetGallery::cellWidth)
        .Field("cellHeight", &AssetGallery::cellHeight)
        .Field("columns", &AssetGallery::columns)
        .Field("rows", &AssetGallery::rows)
        .Method("Next", &AssetGallery::Next)
        .Method("Prev", &AssetGallery::Prev)
        .Method("PlayClip", &AssetGallery::PlayClip)
        .Method("Rescan", &AssetGallery::Rescan)
        .Validate([](const AssetGallery& g) -> std::string {
            // Written as a negated "greater than" so that NaN is refused too.
            if (!(g.cellWidth > 0.f) || !(g.cellHeight > 0.f)) return "AssetGallery: the cell size must be positive";
            if (g.columns < 1 || g.rows < 1) return "AssetGallery: columns and rows must be at least 1";
            return {};
        });
}
FINBITE_REGISTER_COMPONENT(AssetGallery)

int AssetGallery::Wrap(int value) const {
    const int n = pageCount();
    if (n == 0) return 0;
    // The remainder takes the sign of the dividend, so stepping back from the first of 5 pages
    // gives -1 % 5 = -1, which becomes 4. Stepping on from the last gives 5 % 5 = 0.
    const int r = value % n;
    return r < 0 ? r + n : r;
}

void AssetGallery::SetPage(int value) {
    // Before Start the lists are unknown: keep the request, Start wraps it.
    _page = _started ? Wrap(value) : value;
    if (_started) ShowPage();
}

// Neither direction checks for an end: Wrap, through SetPage, carries the last page on to the
// first and back.
void AssetGallery::Next() { SetPage(_page + 1); }
void AssetGallery::Prev() { SetPage(_page - 1); }

std::string AssetGallery::pageTitle() const {
    // Also the answer before Start, when no pages have been made. The range check covers a page
    // number requested early and not wrapped yet.
    if (_pages.empty() || _page < 0 || _page >= pageCount()) return "No assets found";
    const Page& p = _pages[static_cast<std::size_t>(_page)];
    // Counts within the section, not over all pages, and number starts at 0: the second of five
    // sprite pages reads "Sprites 2/5".
    return std::string(SectionName(p.section)) + " " + std::to_string(p.number + 1) + "/" + std::to_string(p.total);
}

std::vector<std::string> AssetGallery::shownNames() const { return _shownNames; }

void AssetGallery::Scan() {
    // Sprites keep their extension, because Sprite::Load is later given the path as listed.
    _sprites = ListResources("Sprites", {".svg", ".png"}, true);
    // The controller and clip loaders add the extension themselves.
    _animations = ListResources("Animations", {".json"}, false);
    _clips = ListResources("Audios", {".wav", ".ogg"}, false);
    // A clip saved as both .wav and .ogg loads as one name: list it once (ListResources already merged them).
}

void AssetGallery::Paginate() {
    _pages.clear();
    // The fields can be set to zero or less from outside; the Build methods apply the same lower
    // limit.
    const int cols = std::max(1, columns), rws = std::max(1, rows);
    auto add = [this](Section s, std::size_t items, std::size_t perPage) {
        // Rounds up: 25 items at 12 per page give (25 + 11) / 12 = 3 pages, the last holding
        // min(12, 25 - 24) = 1. An empty list gives no pages, so its section is left out.
        const std::size_t total = (items + perPage - 1) / perPage;
        for (std::size_t i = 0; i < total; ++i)
            _pages.push_back({s, i * perPage, std::min(perPage, items - i * perPage), static_cast<int>(i),
                              static_cast<int>(total)});
    };
    // With 6 columns and 4 rows a page holds 24 sprites, 3 x 2 = 6 animations in cells of double
    // size, or 3 x 8 = 24 sounds in wide, low buttons. A change here needs the same change in the
    // matching Build method, or cells land outside the grid.
    add(Section::Sprites, _sprites.size(), static_cast<std::size_t>(cols * rws));
    add(Section::Animations, _animations.size(),
        static_cast<std::size_t>(std::max(1, cols / 2) * std::max(1, rws / 2)));
    add(Section::Sounds, _clips.size(), static_cast<std::size_t>(std::max(1, cols / 2) * rws * 2));
}

// Finds files added or removed since the last scan. The page number is kept if it still exists and
// wraps otherwise. Before Start only the lists and the number are updated, as there is nothing to
// redraw.
void AssetGallery::Rescan() {
    Scan();
    Paginate();
    _page = Wrap(_page);
    if (_started) {
        _shownPage = -1;
        ShowPage();
    }
}

float AssetGallery::InterfaceWidth() const {
    const UIRoot* root = UIRoot::Find(transform());
    return root ? root->width() : kReferenceWidth;
}

void AssetGallery::Start() {
    if (!UIRoot::Find(transform()))
        Debug::LogWarning("AssetGallery: '" + gameObject().path() + "' is under no UIRoot; its pages will not be drawn");
    // A source already on the object is used with its own settings; only one added here has
    // playOnAwake turned off.
    _source = gameObject().GetComponent<AudioSource>();
    if (!_source) {
        _source = gameObject().AddComponent<AudioSource>();
        _source->playOnAwake = false;
    }
    // Comes before ShowPage, which writes the title and looks up the arrows by name.
    BuildChrome();
    _started = true;
    Scan();
    Paginate();
    // A page asked for before Start is settled here: page 7 of 5 becomes 2.
    _page = Wrap(_page);
    ShowPage();
}

// Runs once, from Start. The title and arrows sit beside the "Cells" object and not in it, so they
// survive page changes.
void AssetGallery::BuildChrome() {
    const float half = InterfaceWidth() / 2.f;
    GameObject* title = Child("Title", gameObject(), 0.f, kTitleY);
    _title = AddLabel(*title, "", 40.f, 640.f, 56.f, Color::White(), 2);
    _title->effectStyle = UILabelEffect::Outline;
    _title->effectColor = kOutline;

    // The names "Prev" and "Next" are looked up again in ShowPage and Update, so they must stay
    // the same in all three places.
    auto arrow = [this](const std::string& name, const char* sprite, float x, void (AssetGallery::*turn)()) {
        GameObject* g = Child(name, gameObject(), x, kTitleY);
        auto* image = AddBox(*g, 72.f, 72.f, Color::White(), 2);
        image->SetSpriteName(sprite);
        image->raycastTarget = true;
        auto* button = g->AddComponent<UIButton>();
        button->pressedScale = {0.9f, 0.9f, 1.f};
        // Captures a Ref and tests it, so a click that arrives after the gallery is gone does
        // nothing.
        button->clicked.Add([self = Ref<AssetGallery>(this), turn] {
            if (self) (self.get()->*turn)();
        });
    };
    // The arrows stand 60 units in from the edges: at a width of 1334 that is x = -607 and 607.
    // Update repeats these offsets when the width changes.
    arrow("Prev", kPrevSprite, -half + 60.f, &AssetGallery::Prev);
    arrow("Next", kNextSprite, half - 60.f, &AssetGallery::Next);
}

// Rebuilds the page from nothing, even if it is the one already shown. It expects _page to be
// wrapped, since it is used as an index.
void AssetGallery::ShowPage() {
    if (_cells) {
        // Hidden now, freed at the end of the frame.
        _cells->SetActive(false);
        Destroy(_cells.get());
    }
    // These records refer to the widgets just destroyed, so they go before the new page adds its
    // own.
    _animationCells.clear();
    _soundButtons.clear();
    _shownNames.clear();

    _shownPage = _page;
    // The layout values this page is built with. Update compares the live ones against them to see
    // when a rebuild is due.
    _builtCellWidth = cellWidth;
    _builtCellHeight = cellHeight;
    _builtColumns = columns;
    _builtRows = rows;
    _builtWidth = InterfaceWidth();
    if (_title) _title->SetText(pageTitle());
    // With one page or none there is nowhere to turn to, so both arrows are disabled.
    for (const char* name : {"Prev", "Next"})
        if (Transform* t = transform().Find(name))
            if (auto* b = t->gameObject().GetComponent<UIButton>()) b->SetIsEnabled(pageCount() > 1);

    // Made even when there are no pages, so the next call finds a container to replace.
    _cells = GameObject::Create("Cells", &transform());
    if (_pages.empty()) return;
    const Page& p = _pages[static_cast<std::size_t>(_page)];
    switch (p.section) {
        case Section::Sprites: BuildSprites(*_cells, p); break;
        case Section::Animations: BuildAnimations(*_cells, p); break;
        case Section::Sounds: BuildSounds(*_cells, p); break;
    }
}

void AssetGallery::BuildSprites(GameObject& cells, const Page& p) {
    const int cols = std::max(1, columns);
    const float cw = std::max(1.f, cellWidth), ch = std::max(1.f, cellHeight);
    const float gridW = static_cast<float>(cols) * cw;
    const float gridH = static_cast<float>(std::max(1, rows)) * ch;
    // left and top are the grid's corner, and cell centres lie half a cell further in. With 6
    // columns of 200 the grid is 1200 wide, left is -600 and the first centre is at -500. Rows go
    // downwards by subtracting from top.
    const float left = -gridW / 2.f, top = (kAreaTop + kAreaBottom) / 2.f + gridH / 2.f;
    const float innerW = cw - kCellGap, innerH = ch - kCellGap;
    for (std::size_t i = 0; i < p.count; ++i) {
        const std::string& path = _sprites[p.first + i];
        // Cells fill row by row: with 6 columns, item 8 goes to column 2 of row 1, both counted
        // from 0.
        const int c = static_cast<int>(i) % cols, r = static_cast<int>(i) / cols;
        GameObject* cell = Child(DisplayName(path), cells, left + (static_cast<float>(c) + 0.5f) * cw,
                                 top - (static_cast<float>(r) + 0.5f) * ch);
        // A sibling, not the cell's own widget: a widget's alpha fades every widget below it.
        AddBox(*Child("Back", *cell, 0.f, 0.f), innerW, innerH, kCellColor, 0);

        // The room above the name strip, measured from the cell's centre. For a cell 160 high,
        // innerH is 152, so the box runs from 70 down to -76 + 22 + 6 = -48: 118 high and centred
        // at 11.
        const float boxTop = innerH / 2.f - 6.f, boxBottom = -innerH / 2.f + kNameHeight + 6.f;
        GameObject* pic = Child("Picture", *cell, 0.f, (boxTop + boxBottom) / 2.f);
        auto* picture = AddBox(*pic, 0.f, 0.f, Color::White(), 1);
        // A sprite that fails to load still keeps its cell: FitInto gives it no size and the name
        // turns to the error colour.
        picture->sprite = Sprite::Load(path);
        FitInto(*picture, innerW - 12.f, boxTop - boxBottom);

        GameObject* name = Child("Name", *cell, 0.f, -innerH / 2.f + kNameHeight / 2.f + 3.f);
        AddLabel(*name, picture->sprite ? DisplayName(path) : DisplayName(path) + " (unreadable)", 15.f,
                 innerW - 8.f, kNameHeight, picture->sprite ? kNameColor : kErrorColor, 2);
        _shownNames.push_back(DisplayName(path));
    }
}

void AssetGallery::BuildAnimations(GameObject& cells, const Page& p) {
    // Half the columns at twice the width, as Paginate counts them. With 5 columns that is 2 cells
    // to a row, and the grid is centred on those 2. With a single column there is still one cell,
    // twice as wide.
    const int cols = std::max(1, std::max(1, columns) / 2);
    const float cw = std::max(1.f, cellWidth) * 2.f, ch = std::max(1.f, cellHeight) * 2.f;
    const float gridW = static_cast<float>(cols) * cw;
    const float gridH = static_cast<float>(std::max(1, std::max(1, rows) / 2)) * ch;
    const float left = -gridW / 2.f, top = (kAreaTop + kAreaBottom) / 2.f + gridH / 2.f;
    const float innerW = cw - kCellGap, innerH = ch - kCellGap;
    for (std::size_t i = 0; i < p.count; ++i) {
        const std::string& path = _animations[p.first + i];
        const int c = static_cast<int>(i) % cols, r = static_cast<int>(i) / cols;
        GameObject* cell = Child(DisplayName(path), cells, left + (static_cast<float>(c) + 0.5f) * cw,
                                 top - (static_cast<float>(r) + 0.5f) * ch);
        // A sibling, not the cell's own widget: a widget's alpha fades every widget below it.
        AddBox(*Child("Back", *cell, 0.f, 0.f), innerW, innerH, kCellColor, 0);

        GameObject* name = Child("Name", *cell, 0.f, innerH / 2.f - kNameHeight / 2.f - 4.f);
        AddLabel(*name, DisplayName(path), 18.f, innerW - 8.f, kNameHeight, kNameColor, 2);
        GameObject* state = Child("State", *cell, 0.f, -innerH / 2.f + kNameHeight / 2.f + 4.f);
        auto* stateLabel = AddLabel(*state, "", 16.f, innerW - 8.f, kNameHeight, kStateColor, 2);

        const float boxTop = innerH / 2.f - kNameHeight - 8.f, boxBottom = -innerH / 2.f + kNameHeight + 8.f;
        GameObject* pic = Child("Picture", *cell, 0.f, (boxTop + boxBottom) / 2.f);
        auto* picture = AddBox(*pic, 0.f, 0.f, Color::White(), 1);
        // The animator has no SpriteRenderer here; LateUpdate copies its frame to the picture.
        auto* animator = pic->AddComponent<Animator>();
        animator->controllerPath = path;
        // Binds the path just set; the controller is read right below to list the states, so this
        // cannot wait for a later frame.
        animator->Rebind();
        _shownNames.push_back(DisplayName(path));

        AnimationCell entry;
        entry.animator = animator;
        entry.picture = picture;
        entry.stateLabel = stateLabel;
        entry.boxWidth = innerW - 16.f;
        entry.boxHeight = boxTop - boxBottom;
        // Collects the states of all layers into one list, which LateUpdate then plays in turn.
        if (const auto& controller = animator->controller())
            for (const auto& layer : controller->layers())
                for (const auto& s : layer.states) entry.states.push_back(s.name());
        // An empty list stays without a running state. The label tells a controller that holds no
        // states from one that did not load.
        if (entry.states.empty()) {
            stateLabel->SetText(animator->controller() ? "(no states)" : "(cannot load)");
            stateLabel->color = kErrorColor;
        } else {
            StartState(entry);
        }
        _animationCells.push_back(std::move(entry));
    }
}

// Needs a non-empty state list, as current indexes it. Resets the clock that LateUpdate measures
// the state's turn with.
void AssetGallery::StartState(AnimationCell& cell) {
    cell.shownFor = 0.f;
    const std::string& state = cell.states[cell.current];
    cell.animator->Play(state);
    cell.stateLabel->SetText(state + "  " + std::to_string(cell.current + 1) + "/" +
                             std::to_string(cell.states.size()));
}

void AssetGallery::BuildSounds(GameObject& cells, const Page& p) {
    const int cols = std::max(1, std::max(1, columns) / 2);
    const int rws = std::max(1, rows) * 2;
    const float gridW = static_cast<float>(std::max(1, columns)) * std::max(1.f, cellWidth);
    const float gridH = static_cast<float>(std::max(1, rows)) * std::max(1.f, cellHeight);
    // The sprite grid's whole area is divided up, so no width is lost for odd counts: 5 columns of
    // 200 give 2 buttons of 500. Three rows of 160 give 6 rows of 80.
    const float cw = gridW / static_cast<float>(cols), ch = gridH / static_cast<float>(rws);
    const float left = -gridW / 2.f, top = (kAreaTop + kAreaBottom) / 2.f + gridH / 2.f;
    const auto buttonSprite = Sprite::Load(kButtonSprite);
    for (std::size_t i = 0; i < p.count; ++i) {
        const std::string& path = _clips[p.first + i];
        const int c = static_cast<int>(i) % cols, r = static_cast<int>(i) / cols;
        GameObject* g = Child(DisplayName(path), cells, left + (static_cast<float>(c) + 0.5f) * cw,
                              top - (static_cast<float>(r) + 0.5f) * ch);
        auto* back = AddBox(*g, cw - 16.f, ch - 10.f, Color::White(), 0);
        back->sprite = buttonSprite;
        if (buttonSprite) {
            // The rounded ends stay round however long the button is.
            back->type = UISpriteType::Sliced;
            back->border = glm::vec4(buttonSprite->height() / 2.f);
        }
        back->raycastTarget = true;
        auto* button = g->AddComponent<UIButton>();
        // The path is captured by value, because the reference points into _clips, which a later
        // scan replaces.
        button->clicked.Add([self = Ref<AssetGallery>(this), path] {
            if (self) self->PlayPath(path);
        });
        GameObject* label = Child("Label", *g, 0.f, 2.f);
        auto* text = AddLabel(*label, DisplayName(path), 20.f, cw - 56.f, ch - 22.f, Color::White(), 1);
        text->effectStyle = UILabelEffect::Outline;
        text->effectColor = kOutline;
        // The path is kept with its button so that Update can tell which one is sounding.
        _soundButtons.push_back({path, button});
        _shownNames.push_back(DisplayName(path));
    }
}

// Both failure checks come before the source is touched, so a clip that cannot load leaves the
// current sound and _playing as they were.
bool AssetGallery::PlayPath(const std::string& path) {
    if (!_source) {
        Debug::LogWarning("AssetGallery: no audio source to play '" + path + "' through");
        return false;
    }
    auto clip = AudioClip::Load(path);
    if (!clip) {
        Debug::LogWarning("AssetGallery: cannot load the clip '" + path + "'");
        return false;
    }
    // All clips go through this one source, so a new one takes the place of the last.
    _source->SetClip(std::move(clip));
    _source->Play();
    _playing = path;
    return true;
}

bool AssetGallery::PlayClip(const std::string& name) {
    if (!_started) {
        // The lists are read at Start; a driver call before it should still find the clip.
        Scan();
        Paginate();
    }
    // Takes a full path or the name shown on the button: "Audios/bite" and "bite" find the same
    // clip. The first match in sorted order is played.
    for (const std::string& path : _clips)
        if (path == name || DisplayName(path) == name) return PlayPath(path);
    Debug::LogWarning("AssetGallery: no clip named '" + name + "'");
    return false;
}

void AssetGallery::Update() {
    if (!_started) return;
    // The two keys are tested separately, so pressing both in one frame ends on the page it began
    // with.
    if (Input::GetKeyDown(Key::Right)) Next();
    if (Input::GetKeyDown(Key::Left)) Prev();
    // Layout fields changed (by the driver) or the screen turned: lay out again.
    if (cellWidth != _builtCellWidth || cellHeight != _builtCellHeight || columns != _builtColumns ||
        rows != _builtRows) {
        // The number of cells per page depends on columns and rows, so the pages are cut again and
        // the number wrapped before anything is drawn.
        Paginate();
        _page = Wrap(_page);
        ShowPage();
    } else if (InterfaceWidth() != _builtWidth) {
        // A new width moves only the arrows. Page capacity does not depend on it, so the pages
        // stay as they are.
        const float half = InterfaceWidth() / 2.f;
        if (Transform* t = transform().Find("Prev")) t->SetLocalPosition({-half + 60.f, kTitleY, 0.f});
        if (Transform* t = transform().Find("Next")) t->SetLocalPosition({half - 60.f, kTitleY, 0.f});
        ShowPage();
    }
    const bool sounding = _source && _source->isPlaying();
    // Runs after a possible rebuild, so turning to the page with the sounding clip tints its
    // button in the same frame. The tint goes back to white when the sound ends.
    for (SoundButton& b : _soundButtons) {
        if (!b.button) continue;
        const Color want = sounding && b.path == _playing ? kPlayingColor : Color::White();
        const Color have = b.button->defaultColor();
        // Sets the colour only when it differs, so an unchanged button is not touched each frame.
        if (have.r != want.r || have.g != want.g || have.b != want.b) b.button->SetDefaultColor(want);
    }
}

void AssetGallery::LateUpdate() {
    const float dt = Time::deltaTime();
    for (AnimationCell& cell : _animationCells) {
        if (!cell.animator || !cell.picture) continue;
        // Cells without states skip the timing but still have their sprite copied and fitted
        // below.
        if (!cell.states.empty()) {
            cell.shownFor += dt;
            const auto id = cell.animator->controller()->Find(cell.states[cell.current]);
            const double length = id ? cell.animator->controller()->state(*id).length() : 0.0;
            // A turn lasts the state's length or the minimum, whichever is longer: 1.2 seconds is
            // shown for 1.6, and 3 seconds for 3. A state whose name is not found counts as length
            // 0 and gets the minimum.
            if (cell.shownFor >= std::max(kMinStateSeconds, static_cast<float>(length))) {
                // Wraps to the first state after the last, so a controller with one state restarts
                // it.
                cell.current = (cell.current + 1) % cell.states.size();
                StartState(cell);
            } else if (!cell.animator->IsInState(cell.states[cell.current])) {
                // A non-looping state moved on by itself: play it again until its turn is over.
                cell.animator->Play(cell.states[cell.current]);
            }
        }
        cell.picture->sprite = cell.animator->currentSprite();
        // Fitted again each frame, because the frames of an animation may differ in size.
        FitInto(*cell.picture, cell.boxWidth, cell.boxHeight);
    }
}

// Drops the records that refer to the page's widgets; the widgets themselves are not destroyed
// here.
void AssetGallery::OnDestroy() {
    _animationCells.clear();
    _soundButtons.clear();
}

}  // namespace gallery
