// The versus side of the game controller: frags per player and per team, their HUD, and the
// winner that ends the match.
#include <cstdio>
#include <string>

#include "cameras/SplitScreen.h"
#include "game/PrGameSetup.h"
#include "platform/core/Log.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace rescate {
namespace {

// Pads to two places: 7 gives 07, while -1 and 123 keep their full length. Sixteen bytes hold the
// longest 32-bit int, 11 characters with its sign, and the ending zero.
std::string TwoDigits(int v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}

std::string PlayerFrags(int playerNumber, int frags) { return "P" + std::to_string(playerNumber) + " " + TwoDigits(frags); }

ui::Text* TextOf(const Ref<GameObject>& go) { return go ? go->GetComponent<ui::Text>() : nullptr; }

void Write(const Ref<GameObject>& go, std::string text) {
    if (ui::Text* t = TextOf(go)) t->SetText(std::move(text));
}

// The pointer goes into the vector itself, so it holds only until the vector changes; an index out
// of range gives null.
template <class T>
const T* At(const std::vector<T>& v, int i) {
    return i >= 0 && static_cast<size_t>(i) < v.size() ? &v[static_cast<size_t>(i)] : nullptr;
}

// The counters of one kind share a parent, shown or hidden as one.
void ShowParentOf(const std::vector<Ref<GameObject>>& counters, bool show) {
    // The first counter that is set and has a parent decides for them all.
    for (const Ref<GameObject>& c : counters)
        if (c)
            if (Transform* p = c->transform().parent()) {
                p->gameObject().SetActive(show);
                return;
            }
}

ui::RectTransform* RectOf(const Ref<GameObject>& go) { return go ? go->GetComponent<ui::RectTransform>() : nullptr; }

}  // namespace

// Moves the counters into the players' views on a split screen and back to their kept places
// otherwise, so it can be called again whenever the player count changes.
void PrGameSetup::PlaceFragHUD() {
    const bool split = useSplitScreen && SplitScreen::Viewport(actualPlayerCount, 0).has_value();
    auto place = [&](const Ref<GameObject>& counter, size_t home, const Vec2& anchor, const Vec2& pivot, const Vec2& at) {
        ui::RectTransform* rt = RectOf(counter);
        if (!rt) return;
        // Player counters take the first kMaxPlayers slots and team counters follow, team j at
        // kMaxPlayers + j, so the two kinds never share a kept place.
        if (fragHomes_.size() <= home) fragHomes_.resize(home + 1);
        FragHome& h = fragHomes_[home];
        // Kept once, before the first move; a second save would store the split position as home.
        if (!h.kept) h = {true, rt->anchorMin, rt->anchorMax, rt->pivot, rt->anchoredPosition};
        if (!split) {
            rt->anchorMin = h.anchorMin, rt->anchorMax = h.anchorMax, rt->pivot = h.pivot, rt->anchoredPosition = h.position;
            return;
        }
        rt->anchorMin = rt->anchorMax = anchor;
        rt->pivot = pivot;
        rt->anchoredPosition = at;
    };
    // Each player's count sits in the top right corner of their own view, clear of the health bar.
    for (int i = 0; static_cast<size_t>(i) < fragCounter.size() && i < kMaxPlayers; ++i) {
        // Holds x, y, width and height, so the top right corner is (x + width, y + height): a view
        // of (0.5, 0, 0.5, 1) gives (1, 1). A seat with no view uses the whole screen.
        const Vec4 v = SplitScreen::Viewport(actualPlayerCount, i).value_or(Vec4(0, 0, 1, 1));
        // The pivot is the counter's own top right corner, set 12 units left of the view's corner
        // and 8 below it.
        place(fragCounter[static_cast<size_t>(i)], static_cast<size_t>(i), Vec2(v.x + v.z, v.y + v.w), Vec2(1, 1),
              Vec2(-12, -8));
    }
    // The team scores meet where the views meet, the one place no player's view is centred.
    for (size_t j = 0; j < teamfragCounter.size(); ++j)
        place(teamfragCounter[j], kMaxPlayers + j, Vec2(0.5f, 0.5f), Vec2(j == 0 ? 1.0f : 0.0f, 0.5f),
              Vec2(j == 0 ? -6.0f : 6.0f, 0));
}

// In team mode the argument is a team number from 1; in a deathmatch it is a player index from 0,
// or negative for a self-kill. Once a win has changed the stage, further frags are dropped here.
void PrGameSetup::NewFrag(int team) {
    if (stage != GameStage::inGame) return;
    if (mode == GameMode::TeamDeathMatch) {
        // Only teams 1 and 2 score; a team kill reports a negative team and scores for nobody.
        const int t = team - 1;
        if (t < 0 || static_cast<size_t>(t) >= teamFrags.size()) return;
        ++teamFrags[static_cast<size_t>(t)];
        Log::Info("Frag By " + std::to_string(t));
        UpdateFragHUD();
        if (teamFrags[static_cast<size_t>(t)] >= fragsToWin) SetTeamWin(t);
    } else if (mode == GameMode::DeathMatch) {
        // A negative report names the player who killed themselves, and costs them a frag.
        const int p = team >= 0 ? team : -team - 1;
        // A report of -1 gives player 0 and -3 gives player 2; the offset of one is what lets
        // index 0 be reported as a negative.
        if (p < 0 || static_cast<size_t>(p) >= playersFrags.size()) return;
        if (team >= 0) {
            ++playersFrags[static_cast<size_t>(p)];
        } else {
            --playersFrags[static_cast<size_t>(p)];
            Log::Info("EnemyTeam Game " + std::to_string(p));
        }
        // Refreshed before the win check, so the screen shows the deciding frag.
        UpdateFragHUD();
        if (playersFrags[static_cast<size_t>(p)] >= fragsToWin) SetPlayerWin(p);
    }
}

void PrGameSetup::ResetFragHUD() {
    for (int i = 0; static_cast<size_t>(i) < fragCounter.size() && i < kMaxPlayers; ++i) {
        if (!InGame(i)) continue;
        // playersFrags must already hold an entry for this seat, since only fragCounter and
        // kMaxPlayers bound the loop.
        playersFrags[static_cast<size_t>(i)] = 0;
        Write(fragCounter[static_cast<size_t>(i)], "P" + std::to_string(i + 1) + " 0");
    }
    if (mode == GameMode::TeamDeathMatch)
        for (size_t j = 0; j < teamfragCounter.size() && j < teamFrags.size(); ++j) {
            teamFrags[j] = 0;
            Write(teamfragCounter[j], "0");
        }
}

void PrGameSetup::UpdateFragHUD() {
    if (mode == GameMode::TeamDeathMatch) {
        for (size_t j = 0; j < teamfragCounter.size() && j < teamFrags.size(); ++j)
            Write(teamfragCounter[j], TwoDigits(teamFrags[j]));
    } else if (mode == GameMode::DeathMatch) {
        for (int n = 1; n <= actualPlayerCount && n <= kMaxPlayers; ++n)
            if (const Ref<GameObject>* c = At(fragCounter, n - 1))
                Write(*c, PlayerFrags(n, playersFrags[static_cast<size_t>(n - 1)]));
    }
}

void PrGameSetup::OrganizeFragHUD() {
    PlaceFragHUD();
    if (mode == GameMode::TeamDeathMatch) {
        ShowParentOf(fragCounter, false);
        ShowParentOf(teamfragCounter, true);
        return;
    }
    if (mode != GameMode::DeathMatch) return;
    ShowParentOf(fragCounter, true);
    ShowParentOf(teamfragCounter, false);
    const PrPlayerSettings* ps = playerSettings.get();
    // Runs past kMaxPlayers so that surplus counters are blanked as well.
    for (int i = 0; static_cast<size_t>(i) < fragCounter.size(); ++i) {
        ui::Text* t = TextOf(fragCounter[static_cast<size_t>(i)]);
        if (!t) continue;
        if (actualPlayerCount == 1) {
            Log::Info("Un Solo player");
            t->SetText("");
        } else if (i < kMaxPlayers && InGame(i)) {
            if (ps)
                if (const Color* c = At(ps->playerColor, i)) t->color = *c;
            t->SetText(PlayerFrags(i + 1, playersFrags[static_cast<size_t>(i)]));
        } else {
            t->SetText("");
        }
    }
}

// Takes an index from 0 and shows it from 1. The stage changes before the text is looked up, so
// the match ends even with no text object.
void PrGameSetup::SetPlayerWin(int playerToWin) {
    stage = GameStage::EndedMatch;
    const std::string text = "Player " + std::to_string(playerToWin + 1) + " Wins";
    // The log carries the winner too, so headless matches report it.
    Log::Info(text);
    GameObject* go = playerWinsText.get();
    if (!go) return;
    go->SetActive(true);
    if (ui::Text* t = go->GetComponent<ui::Text>()) {
        if (const PrPlayerSettings* ps = playerSettings.get())
            if (const Color* c = At(ps->playerColor, playerToWin)) t->color = *c;
        t->SetText(text);
    }
}

// Takes NewFrag's index from 0: team 1 arrives as 0 and wins as red, team 2 arrives as 1 and wins
// as blue.
void PrGameSetup::SetTeamWin(int teamToWin) {
    Log::Info("Wining Team " + std::to_string(teamToWin));
    stage = GameStage::EndedMatch;
    GameObject* go = playerWinsText.get();
    if (!go) return;
    go->SetActive(true);
    if (ui::Text* t = go->GetComponent<ui::Text>()) {
        if (const PrPlayerSettings* ps = playerSettings.get())
            if (const Color* c = At(ps->teamColor, teamToWin)) t->color = *c;
        t->SetText(teamToWin != 0 ? "BLUE TEAM WINS" : "RED TEAM WINS");
    }
}

}  // namespace rescate
