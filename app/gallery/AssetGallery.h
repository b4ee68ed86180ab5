#pragma once
// AssetGallery: an asset browser for looking at the art and listening to the sounds. It lists what the
// resource folders hold — nothing about the game itself — and shows it page by page under its
// interface root:
//
//   Sprites     every Resources/Sprites/**.svg|png, `columns` x `rows` cells of cellWidth x cellHeight,
//               each sprite fitted into its cell with its name (the path under Sprites/) below it;
//   Animations  every Resources/Animations/**.json, in cells twice the size (half the columns and
//               rows, rounded down, at least one), each a live Animator that cycles through every
//               state of every layer of its controller, showing the controller's name and the state
//               playing (each state for its length, at least 1.6 s; a short non-looping one replays);
//   Sounds      every Resources/Audios/**.wav|ogg, one button per clip (half the columns, twice the
//               rows); a tap plays the clip through the gallery's AudioSource.
//
// The lists come from every root in Resources::roots(); a path found in several roots is listed once,
// as the first root's (the file Resources would load). Each section is sorted by path; a section with
// nothing in it has no pages.
//
// Pages run Sprites, then Animations, then Sounds, numbered from 0. Next, Prev, the left and right
// arrow keys and the on-screen buttons turn them, and they wrap: Next on the last page shows the first,
// Prev on the first shows the last, and setting `page` takes it modulo the page count (so -1 is the
// last page). The title reads "Sprites 3/12" (the page within its section, counted from 1).
//
// The lists are read at Start and the cells are rebuilt on each page change (and when the layout
// fields or the interface width change), so only one page of objects lives at a time.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
template <class T>
class TypeInfo;
class Animator;
class AudioSource;
class GameObject;
class UIButton;
class UILabel;
class UISprite;
}  // namespace engine

// A viewer of the game's resources: it belongs to the app, not to the interface toolkit it is drawn with.
namespace gallery {

using engine::Animator;
using engine::AudioSource;
using engine::Behaviour;
using engine::GameObject;
using engine::Ref;
using engine::TypeInfo;
using engine::UIButton;
using engine::UILabel;
using engine::UISprite;

class AssetGallery : public Behaviour {
public:
    static void Reflect(TypeInfo<AssetGallery>& t);

    enum class Section { Sprites, Animations, Sounds };

    // One page of one section: items [first, first + count) of that section's list.
    struct Page {
        Section section = Section::Sprites;
        std::size_t first = 0;
        std::size_t count = 0;
        int number = 0;  // within its section, from 0
        int total = 0;   // pages in its section
    };

    // A sprite cell, in interface units.
    float cellWidth = 170.f;
    float cellHeight = 150.f;
    int columns = 7;
    int rows = 4;

    int page() const { return _page; }
    // Wraps `value` into [0, pageCount()); shows the page now once the gallery has started.
    void SetPage(int value);
    int pageCount() const { return static_cast<int>(_pages.size()); }
    void Next();
    void Prev();
    // Plays the clip named by its path under Audios/ without the extension ("SE_Eat", "Voice/Hello"),
    // or by its resource path ("Audios/SE_Eat"). False, with a warning, for a clip the gallery does not list
    // or cannot load.
    bool PlayClip(const std::string& name);

    // Resource paths, sorted: sprites with their extension ("Sprites/UI/Button.svg"), animations and
    // clips without ("Animations/Fish/Tuna", "Audios/SE_Eat"), as Sprite, AnimatorController and
    // AudioClip load them.
    const std::vector<std::string>& sprites() const { return _sprites; }
    const std::vector<std::string>& animations() const { return _animations; }
    const std::vector<std::string>& clips() const { return _clips; }
    const std::vector<Page>& pages() const { return _pages; }
    // "Sprites 3/12", or "No assets found" when every section is empty.
    std::string pageTitle() const;
    // The names the cells of the page on screen show, in order (sprite and clip names; for animations
    // the controller's).
    std::vector<std::string> shownNames() const;

    // Reads the resource folders again and lays out the pages (Start does it once).
    void Rescan();

    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    // One animation cell: its animator, the picture it drives and the state cycle.
    struct AnimationCell {
        Ref<Animator> animator;
        Ref<UISprite> picture;
        Ref<UILabel> stateLabel;
        std::vector<std::string> states;
        std::size_t current = 0;
        float shownFor = 0.f;  // seconds of the current state so far
        float boxWidth = 0.f, boxHeight = 0.f;
    };
    struct SoundButton {
        std::string path;
        Ref<UIButton> button;
    };

    void Scan();
    void Paginate();
    void BuildChrome();
    void ShowPage();
    void BuildSprites(GameObject& cells, const Page& p);
    void BuildAnimations(GameObject& cells, const Page& p);
    void BuildSounds(GameObject& cells, const Page& p);
    void StartState(AnimationCell& cell);
    bool PlayPath(const std::string& path);
    // The interface width now (the screen's aspect), or the reference width without a root.
    float InterfaceWidth() const;
    int Wrap(int value) const;

    int _page = 0;
    bool _started = false;
    std::vector<std::string> _sprites, _animations, _clips;
    std::vector<Page> _pages;

    // What the cells on screen were built for; a change rebuilds them.
    int _shownPage = -1;
    float _builtCellWidth = 0.f, _builtCellHeight = 0.f, _builtWidth = 0.f;
    int _builtColumns = 0, _builtRows = 0;

    Ref<GameObject> _cells;
    Ref<UILabel> _title;
    Ref<AudioSource> _source;
    std::vector<AnimationCell> _animationCells;
    std::vector<SoundButton> _soundButtons;
    std::vector<std::string> _shownNames;
    std::string _playing;  // the clip path the source was last asked to play
};

}  // namespace gallery
