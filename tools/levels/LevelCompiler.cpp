/*
 * Compiles a level's text, a tile map followed by a JSON entity list, into a scene of JSON
 * objects. CompileLevel runs one Compiler, which splits the text, reads the map, reads the
 * entities and objectives, and then emits the scene; each stage fills members that later ones
 * read, so the order is fixed. Names tie the stages together: doors and entities enter names_,
 * links between entities wait until the list is read, and objectives resolve after them. The first
 * fault throws with its place in the source and ends the run.
 */
#include "levels/LevelCompiler.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <sstream>

#include "levels/PosJson.h"

namespace rescate::levels {

// Gives file:line:column: message, for example "level.txt:12:5: missing 'name'". Lines and columns
// count from 1.
std::string LevelError::Text() const {
    return file + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + message;
}

// Tiles are 1 m squares and the map is centred on the origin, with row 0 at the north, towards +z.
// On a map 10 wide and 10 high, tile (0, 0) has its middle at x = 0 + 0.5 - 5 = -4.5 and z = 5 - 0
// - 0.5 = 4.5.
double TileX(int col, int width) { return col + 0.5 - width / 2.0; }
double TileZ(int row, int height) { return height / 2.0 - row - 0.5; }

namespace {

using Json = nlohmann::json;

// Thrown by Compiler::Fail and caught in Run, so no helper has to pass errors back.
struct Fault {
    SourcePos pos;
    std::string message;
};

// In metres. Walls and cover stand on y = 0, so Emit places their centres at half these heights.
constexpr double kWallHeight = 3;
constexpr double kCoverHeight = 1;
// ReadDoors accepts runs of just this length, and other code takes tiles[1] as the middle of a
// door, which holds for 3.
constexpr int kDoorWidth = 3;  // tiles: the sliding door's 3 m opening

bool IsMark(char c) { return c >= 'a' && c <= 'z'; }
bool IsSpawn(char c) { return c >= '1' && c <= '4'; }
bool IsDoor(char c) { return c == 'D' || c == '+'; }
// Doors don't block, so a patrol route may lead through one, locked or not.
bool Blocks(char c) { return c == '#' || c == '='; }
// Marks, spawns, doors and 'E' count as floor as well; a space is the void outside the level.
bool Known(char c) { return c == ' ' || c == '.' || c == '#' || c == '=' || c == 'E' || IsDoor(c) || IsSpawn(c) || IsMark(c); }

Json Vec(double x, double y, double z) { return Json::array({x, y, z}); }
Json Colour(double r, double g, double b, double a = 1) { return Json::array({r, g, b, a}); }

// Makes an object whose box mesh is scaled to the wanted size. Callers reach into behaviours[0]
// and materials[0] of the result to change the mesh, shader or colours, so those positions have to
// stay.
Json BoxMesh(const std::string& name, Json scale, Json colour) {
    Json material = {{"_Color", std::move(colour)}};
    // The arrays are spelled out with Json::array because nlohmann::json turns a brace list of key
    // and value pairs into an object.
    return {{"name", name},
            {"scale", std::move(scale)},
            {"behaviours", Json::array({{{"type", "MeshRenderer"}, {"mesh", "box"}, {"materials", Json::array({material})}}})}};
}

// A solid block: a collider and its mesh of the same size.
Json Block(const std::string& name, const std::string& layer, Json position, Json size, Json colour) {
    // The size goes to both the collider and the mesh, so it is copied, where the position and
    // colour can be moved. The mesh sits in a child, so its scale leaves the collider alone.
    return {{"name", name},
            {"layer", layer},
            {"position", std::move(position)},
            {"behaviours", Json::array({{{"type", "BoxCollider"}, {"size", size}}})},
            {"children", Json::array({BoxMesh(name + "Mesh", size, std::move(colour))})}};
}

// Tiles that satisfy `take`, merged greedily into rectangles: widest run first, then as many
// rows below as share it. Reading order makes the result the same on every run.
std::vector<TileRect> Merge(const std::vector<std::string>& map, const std::function<bool(char)>& take) {
    // The width is taken from row 0, so all rows must have the same length; ReadMap pads them
    // before the first call. An empty map gives no rectangles.
    const int h = static_cast<int>(map.size()), w = h ? static_cast<int>(map[0].size()) : 0;
    std::vector<std::vector<bool>> used(h, std::vector<bool>(w, false));
    auto free = [&](int c, int r) { return take(map[r][c]) && !used[r][c]; };
    std::vector<TileRect> out;
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            if (!free(c, r)) continue;
            // For the rows '##', '##' and '# ' the first run is 2 wide, the second row shares it
            // and the third doesn't, which gives a 2 x 2 rectangle and then a single tile at
            // column 0, row 2.
            int cw = 1;
            while (c + cw < w && free(c + cw, r)) ++cw;
            int rh = 1;
            for (; r + rh < h; ++rh) {
                bool full = true;
                // One tile that is already used or doesn't match ends the growth, so the
                // rectangles never overlap and together cover each matching tile once.
                for (int k = 0; k < cw && full; ++k) full = free(c + k, r + rh);
                if (!full) break;
            }
            for (int y = 0; y < rh; ++y)
                for (int x = 0; x < cw; ++x) used[r + y][c + x] = true;
            out.push_back({c, r, cw, rh});
        }
    return out;
}

// One unit is one tile and v grows to the south. Fractions let a place lie between tiles, such as
// the middle of a mark two tiles wide.
struct Point {
    double u = 0, v = 0;  // tile space: column + 0.5, row + 0.5
};

// Something objectives and links may name.
struct Named {
    std::string path;  // its object path in the scene
    std::string kind;  // the entity kind, or "door" / "end zone"
    Point at;
};

// Filled by ReadDoors, with the tiles in reading order. A locked door that is still not opened
// once all entities are read is an error.
struct Door {
    std::string name;
    std::vector<std::pair<int, int>> tiles;  // (col, row)
    bool locked = false;
    bool opened = false;  // a device names it
};

// Good for one source: its members start empty, fill up during Run and are not reset. It keeps
// references to the source and the options, which must outlive it.
class Compiler {
public:
    Compiler(const std::string& source, const std::string& file, const LevelOptions& options)
        : source_(source), file_(file), options_(options) {}

    // A fault can arise in the steps up to Emit, before any part of out is filled, so a failed run
    // hands back the error and no half-built scene.
    CompiledLevel Run() {
        CompiledLevel out;
        try {
            ReadSections();
            ReadMap();
            ReadEntities();
            out.scene = Emit();
            out.bytes = out.scene.dump(1) + "\n";
            out.map = map_;
            out.walls = walls_;
            out.ok = true;
        } catch (const Fault& f) {
            out.error = {file_, f.pos.line, f.pos.column, f.message};
        } catch (const PosJsonError& e) {
            out.error = {file_, e.pos.line, e.pos.column, e.what()};
        }
        return out;
    }

private:
    [[noreturn]] void Fail(SourcePos pos, const std::string& message) { throw Fault{pos, message}; }
    // Looks up where a JSON pointer, such as /entities/3/name, stood in the source, so doc_ must
    // be parsed before this is called. Like the other overload it never returns, which lets
    // functions with a result end in a call to it.
    [[noreturn]] void Fail(const std::string& pointer, const std::string& message) { Fail(doc_.At(pointer), message); }
    // mapLine_ is already the source line of row 0, so the row is just added, while the column is
    // shifted to count from 1.
    SourcePos TilePos(int col, int row) const { return {mapLine_ + row, col + 1}; }
    std::string TileName(int col, int row) const {
        return "line " + std::to_string(mapLine_ + row) + ", column " + std::to_string(col + 1);
    }

    void ReadSections() {
        std::vector<std::string> lines;
        std::stringstream ss(source_);
        for (std::string l; std::getline(ss, l);) {
            // Files with CRLF line ends leave a carriage return on each line, which would be an
            // unknown character in the map and keep 'map' from matching.
            if (!l.empty() && l.back() == '\r') l.pop_back();
            lines.push_back(l);
        }
        int mapAt = -1, entitiesAt = -1;
        for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
            // Just the first 'map' line counts, and 'entities' must come after it. Text above
            // 'map' is ignored.
            if (lines[i] == "map" && mapAt < 0) mapAt = i;
            else if (lines[i] == "entities" && mapAt >= 0 && entitiesAt < 0) entitiesAt = i;
        }
        if (mapAt < 0) Fail(SourcePos{1, 1}, "expected a line 'map' before the tile rows");
        // There is no line to point at, so the error is placed one past the last line.
        if (entitiesAt < 0) Fail(SourcePos{static_cast<int>(lines.size()) + 1, 1}, "expected a line 'entities' after the tile rows");
        mapLine_ = mapAt + 2;
        for (int i = mapAt + 1; i < entitiesAt; ++i) map_.push_back(lines[i]);
        while (!map_.empty() && map_.back().find_first_not_of(' ') == std::string::npos) map_.pop_back();
        // Blank rows were dropped from the end alone, so row numbers still match source lines;
        // blank rows above or between the others stay as empty space.
        if (map_.empty()) Fail(SourcePos{mapLine_, 1}, "the map has no rows");
        entitiesLine_ = entitiesAt + 2;
        // The JSON keeps its line breaks, so the parser, which is given the line where the list
        // starts, can report places in the whole source.
        for (int i = entitiesAt + 1; i < static_cast<int>(lines.size()); ++i) entitiesText_ += lines[i] + "\n";
    }

    // Everything off the map reads as empty space, so neighbour checks need no bounds test of
    // their own.
    char At(int c, int r) const {
        if (r < 0 || r >= h_ || c < 0 || c >= w_) return ' ';
        return map_[r][c];
    }

    void ReadMap() {
        // Short rows are filled with spaces up to the widest one. The indexing below and Merge
        // count on rows of equal length.
        for (const std::string& row : map_) w_ = std::max(w_, static_cast<int>(row.size()));
        for (std::string& row : map_) row.resize(static_cast<size_t>(w_), ' ');
        h_ = static_cast<int>(map_.size());
        std::map<char, int> spawnCount;
        for (int r = 0; r < h_; ++r)
            for (int c = 0; c < w_; ++c) {
                char ch = map_[r][c];
                if (!Known(ch)) {
                    std::string shown = (ch >= 32 && ch < 127) ? std::string(1, ch) : "\\x" + std::to_string(static_cast<unsigned char>(ch));
                    Fail(TilePos(c, r), "unknown legend character '" + shown + "'");
                }
                // A letter may stand on many tiles, which together are one mark, while a spawn
                // digit may appear once.
                if (IsMark(ch)) marks_[ch].push_back({c, r});
                if (IsSpawn(ch)) {
                    if (spawns_.count(ch)) Fail(TilePos(c, r), std::string("player spawn '") + ch + "' placed twice");
                    spawns_[ch] = {c, r};
                }
                if (ch == 'E') endTiles_.push_back({c, r});
            }
        if (!spawns_.count('1')) Fail(SourcePos{mapLine_, 1}, "the map has no player spawn '1'");
        // The numbers must run on without a gap: '1' and '3' without a '2' fail at the tile of the
        // '3'. A digit that is absent is passed over, so '1' alone is enough.
        for (char s = '2'; s <= '4'; ++s)
            if (spawns_.count(s) && !spawns_.count(static_cast<char>(s - 1))) {
                auto [c, r] = spawns_[s];
                Fail(TilePos(c, r), std::string("player spawn '") + s + "' without '" + static_cast<char>(s - 1) + "'");
            }
        // The level is closed: whatever can be stood on has a wall, cover or more floor on
        // every side, so nothing walks or looks off the edge into the void.
        for (int r = 0; r < h_; ++r)
            for (int c = 0; c < w_; ++c) {
                // Walls may touch empty space, while floor, doors and cover may not. A '=' on the
                // outermost row is refused too, because At reads a space beyond the edge.
                char ch = map_[r][c];
                if (ch == ' ' || ch == '#') continue;
                const int dc[] = {1, -1, 0, 0}, dr[] = {0, 0, 1, -1};
                for (int k = 0; k < 4; ++k)
                    if (At(c + dc[k], r + dr[k]) == ' ')
                        Fail(TilePos(c, r), "the level is open here: ground beside the map's edge or empty space; close it with '#'");
            }
        ReadDoors();
        // Walls and cover are merged apart, as they differ in height and end up in separate groups
        // of the scene.
        walls_ = Merge(map_, [](char c) { return c == '#'; });
        cover_ = Merge(map_, [](char c) { return c == '='; });
    }

    // Collects each door by a flood fill from its first tile in reading order. The fill follows
    // one character, so a 'D' run beside a '+' run gives two doors, while two touching runs of the
    // same kind become one of 6 tiles and fail. Names count in reading order, Door1, Door2 and so
    // on, so a new door drawn higher on the map renumbers those after it, and the 'opens' fields
    // have to follow.
    void ReadDoors() {
        std::vector<std::vector<bool>> seen(h_, std::vector<bool>(w_, false));
        for (int r = 0; r < h_; ++r)
            for (int c = 0; c < w_; ++c) {
                char ch = map_[r][c];
                if (!IsDoor(ch) || seen[r][c]) continue;
                Door d;
                d.locked = ch == 'D';
                d.name = "Door" + std::to_string(doors_.size() + 1);
                std::vector<std::pair<int, int>> todo{{c, r}};
                seen[r][c] = true;
                while (!todo.empty()) {
                    auto [x, y] = todo.back();
                    todo.pop_back();
                    d.tiles.push_back({x, y});
                    const int dc[] = {1, -1, 0, 0}, dr[] = {0, 0, 1, -1};
                    for (int k = 0; k < 4; ++k) {
                        int nx = x + dc[k], ny = y + dr[k];
                        // A match is never a space, so the tile lies on the map and seen can be
                        // indexed with it.
                        if (At(nx, ny) == ch && !seen[ny][nx]) {
                            seen[ny][nx] = true;
                            todo.push_back({nx, ny});
                        }
                    }
                }
                // Sorted by row and then column, so that tiles[1] is the middle: a run down column
                // 4 from row 2 gives (4, 2), (4, 3), (4, 4).
                std::sort(d.tiles.begin(), d.tiles.end(), [](auto a, auto b) { return std::tie(a.second, a.first) < std::tie(b.second, b.first); });
                // The first tile found is (c, r), so a straight run shares its row or its column.
                // Three tiles in an L share neither and fail.
                bool row = std::all_of(d.tiles.begin(), d.tiles.end(), [&](auto t) { return t.second == r; });
                bool col = std::all_of(d.tiles.begin(), d.tiles.end(), [&](auto t) { return t.first == c; });
                if (static_cast<int>(d.tiles.size()) != kDoorWidth || !(row || col))
                    Fail(TilePos(c, r), "a door is a straight run of " + std::to_string(kDoorWidth) + " '" + ch + "' tiles, this one has " +
                                            std::to_string(d.tiles.size()));
                doors_.push_back(d);
            }
    }

    // --- the entity list ---------------------------------------------------------------------

    static std::string Ptr(const std::string& base, const std::string& key) { return base + "/" + key; }

    // Returns a reference into obj, valid as long as obj lives. The test has to come first, as
    // reading a missing key of a const json is undefined.
    const Json& Need(const Json& obj, const std::string& ptr, const std::string& key, const char* what) {
        if (!obj.contains(key)) Fail(ptr, "missing '" + key + "': " + what);
        return obj[key];
    }

    std::string Text(const Json& v, const std::string& ptr, const std::string& key) {
        if (!v.is_string() || v.get<std::string>().empty()) Fail(ptr, "'" + key + "' must be a non-empty text");
        return v.get<std::string>();
    }

    double Number(const Json& v, const std::string& ptr, const std::string& key) {
        if (!v.is_number()) Fail(ptr, "'" + key + "' must be a number");
        return v.get<double>();
    }

    // A place on the map: a mark's letter (the middle of all its tiles), "EndZone" (the middle
    // of the 'E' tiles) or [column, row] counted from 1 at the map's top left.
    Point Place(const Json& v, const std::string& ptr) {
        // Tried before the rule for marks, which allows a single letter. On a map without 'E'
        // tiles the word falls through and is refused there.
        if (v.is_string() && v.get<std::string>() == "EndZone" && !endTiles_.empty()) {
            // The lows start at the map's size and the highs at 0, so the first tile replaces
            // them.
            int c0 = w_, c1 = 0, r0 = h_, r1 = 0;
            for (auto [c, r] : endTiles_) c0 = std::min(c0, c), c1 = std::max(c1, c), r0 = std::min(r0, r), r1 = std::max(r1, r);
            return {(c0 + c1 + 1) / 2.0, (r0 + r1 + 1) / 2.0};
        }
        if (v.is_string()) {
            std::string s = v.get<std::string>();
            if (s.size() != 1 || !IsMark(s[0])) Fail(ptr, "a place is a mark's letter a-z or [column, row], got \"" + s + "\"");
            auto it = marks_.find(s[0]);
            if (it == marks_.end()) Fail(ptr, "no mark '" + s + "' on the map");
            usedMarks_.insert(s[0]);
            int c0 = w_, c1 = 0, r0 = h_, r1 = 0;
            for (auto [c, r] : it->second) {
                c0 = std::min(c0, c), c1 = std::max(c1, c);
                r0 = std::min(r0, r), r1 = std::max(r1, r);
            }
            // This is the middle of the box around the tiles: columns 2 to 3 in row 4 give u = (2
            // + 3 + 1) / 2 = 3 and v = 4.5. With an L-shaped mark the point can lie on a tile
            // outside the mark.
            return {(c0 + c1 + 1) / 2.0, (r0 + r1 + 1) / 2.0};
        }
        if (v.is_array() && v.size() == 2 && v[0].is_number_integer() && v[1].is_number_integer()) {
            // Places are written from 1 and used from 0. Fractions such as 2.5 don't get here;
            // they end in the general message at the bottom.
            int c = v[0].get<int>() - 1, r = v[1].get<int>() - 1;
            if (c < 0 || c >= w_ || r < 0 || r >= h_)
                Fail(ptr, "[" + std::to_string(c + 1) + ", " + std::to_string(r + 1) + "] is off the map (" + std::to_string(w_) + " columns, " +
                              std::to_string(h_) + " rows)");
            char ch = map_[r][c];
            // Floor, doors, marks and spawns are accepted; a wall, cover or empty space is not.
            if (ch == ' ' || Blocks(ch))
                Fail(ptr, "[" + std::to_string(c + 1) + ", " + std::to_string(r + 1) + "] is " + (ch == ' ' ? "outside the level" : ch == '#' ? "a wall" : "cover"));
            return {c + 0.5, r + 0.5};
        }
        Fail(ptr, "a place is a mark's letter a-z or [column, row]");
    }

    // The same mapping as TileX and TileZ, for a point in tile space: the middle of column 0 has u
    // = 0.5, so on a map 10 wide x is 0.5 - 5 = -4.5.
    Json Position(Point p, double y = 0) const { return Vec(p.u - w_ / 2.0, y, h_ / 2.0 - p.v); }

    // Gives degrees about the y axis, with 0 towards +z. A number is passed on as it is, without
    // being brought into a range; the fallback is used when the field is absent.
    double Facing(const Json& e, const std::string& ptr, double fallback) {
        if (!e.contains("facing")) return fallback;
        const Json& f = e["facing"];
        if (f.is_number()) return f.get<double>();
        static const std::map<std::string, double> named{{"north", 0}, {"east", 90}, {"south", 180}, {"west", -90}};
        if (f.is_string())
            if (auto it = named.find(f.get<std::string>()); it != named.end()) return it->second;
        Fail(Ptr(ptr, "facing"), "'facing' is north, east, south, west or degrees");
    }

    // The first blocking tile on the straight way from a to b, as (col, row); (-1, -1) when clear.
    std::pair<int, int> FirstBlock(Point a, Point b) const {
        // Samples the line in steps of at most 0.05 tiles, both ends included: a way of 2 tiles is
        // cut into 40 steps.
        double len = std::hypot(b.u - a.u, b.v - a.v);
        // At least one step, so that two equal points don't lead to a division by zero.
        int steps = std::max(1, static_cast<int>(std::ceil(len / 0.05)));
        for (int i = 0; i <= steps; ++i) {
            double t = static_cast<double>(i) / steps;
            int c = static_cast<int>(std::floor(a.u + (b.u - a.u) * t)), r = static_cast<int>(std::floor(a.v + (b.v - a.v) * t));
            if (Blocks(At(c, r))) return {c, r};
        }
        return {-1, -1};
    }

    // Gives the template reference for the scene, '@templates/' plus the path and '.json'. The
    // entity's own 'template' wins over the fallback, and an empty fallback makes the field
    // required. Callers that pass an empty object get the checks for the fallback alone.
    std::string TemplateOf(const Json& e, const std::string& ptr, const std::string& fallback) {
        std::string t = fallback;
        std::string at = ptr;
        if (e.contains("template")) {
            // Faults in a written template point to that field, faults in the fallback to the
            // pointer the caller gave.
            at = Ptr(ptr, "template");
            t = Text(e["template"], at, "template");
        }
        if (t.empty()) Fail(ptr, "missing 'template': this kind has no template of its own yet");
        // Templates come from the asset folder only.
        if (t[0] == '/' || t.find('\\') != std::string::npos || t.find("..") != std::string::npos || t.find(':') != std::string::npos)
            Fail(at, "template '" + t + "' is not a path inside assets/templates");
        std::string file = "templates/" + t + ".json";
        // assetExists is optional; without it the path is taken as it is. Built-in templates go
        // through the same test, so a missing asset shows up when the level is compiled.
        if (options_.assetExists && !options_.assetExists(file)) Fail(at, "no template '" + t + "' under assets/templates");
        return "@" + file;
    }

    // Refuses a misspelt or misplaced field rather than dropping it silently: 'radius' on a turret
    // is an error. The list in extra holds what a kind allows beyond the common fields.
    void Allow(const Json& e, const std::string& ptr, const std::string& kind, std::initializer_list<const char*> extra) {
        static const std::set<std::string> common{"name", "kind", "at", "facing", "template", "overrides", "objective"};
        for (const auto& item : e.items()) {
            const std::string& k = item.key();  // a plain name: lambdas cannot capture a binding in clang 14
            if (common.count(k)) continue;
            if (std::none_of(extra.begin(), extra.end(), [&](const char* x) { return k == x; }))
                Fail(Ptr(ptr, k), "unknown field '" + k + "' for a " + kind);
        }
    }

    // Works in an order that its parts rely on. Doors, the end zone and the objective names are
    // known before the entities that mention them, and links run when all entities are named.
    // Objectives come after the links, because they move waiting entities into the scene and need
    // what the links added.
    void ReadEntities() {
        doc_ = ParsePosJson(entitiesText_, SourcePos{entitiesLine_, 1});
        const Json& d = doc_.value;
        if (!d.is_object()) Fail("", "the entity list is a JSON object with 'entities' and 'objectives'");
        for (auto& [k, v] : d.items())
            if (k != "entities" && k != "objectives" && k != "botRoute" && k != "ambient" && k != "spawnFacing")
                Fail(Ptr("", k), "unknown field '" + k + "' (expected entities, objectives, botRoute, ambient, spawnFacing)");
        // These are the objects that Emit puts at the top of the scene; an entity with one of
        // these names would make paths ambiguous.
        for (const char* n : {"Game", "Spawns", "Sun", "Floor", "Walls", "Cover", "Routes", "BotRoute", "PauseMenu", "Interestitial", "Mascaras", "Outskirts"})
            reserved_.insert(n);
        for (const Door& door : doors_) names_[door.name] = {door.name, "door", {door.tiles[1].first + 0.5, door.tiles[1].second + 0.5}};
        // The pointer may be empty here, as Place can't fail on this word when there are 'E'
        // tiles.
        if (!endTiles_.empty()) names_["EndZone"] = {"Game/EndZone", "end zone", Place(Json("EndZone"), "")};
        ObjectiveNames(d);
        if (d.contains("entities")) {
            if (!d["entities"].is_array()) Fail("/entities", "'entities' must be a list");
            for (size_t i = 0; i < d["entities"].size(); ++i) Entity(d["entities"][i], "/entities/" + std::to_string(i));
        }
        // Links to entities written further down the list.
        for (auto& link : links_) link();
        // Checked after the list, as the console for a door may stand anywhere in it. The fault
        // points to the door's first tile on the map.
        for (const Door& door : doors_)
            if (door.locked && !door.opened)
                Fail(TilePos(door.tiles[0].first, door.tiles[0].second), "door '" + door.name + "' is locked and no device opens it");
        if (d.contains("objectives")) {
            if (!d["objectives"].is_array()) Fail("/objectives", "'objectives' must be a list");
            for (size_t i = 0; i < d["objectives"].size(); ++i) Objective(d["objectives"][i], "/objectives/" + std::to_string(i), i + 1);
        }
        if (d.contains("botRoute")) {
            if (!d["botRoute"].is_array()) Fail("/botRoute", "'botRoute' must be a list of places");
            for (size_t i = 0; i < d["botRoute"].size(); ++i) {
                Point p = Place(d["botRoute"][i], "/botRoute/" + std::to_string(i));
                botRoute_.push_back({{"name", "P" + std::to_string(i)}, {"position", Position(p)}});
            }
        }
    }

    // Reads one entity into obj, the scene object, and over, its overrides keyed by ':' and a
    // behaviour. The branch for the kind fills both; the shared part after it merges the source's
    // own overrides, places the object and files it under its objective or at the top of the
    // scene.
    void Entity(const Json& e, const std::string& ptr) {
        if (!e.is_object()) Fail(ptr, "an entity is an object with 'name', 'kind' and 'at'");
        std::string name = Text(Need(e, ptr, "name", "every entity has a name"), Ptr(ptr, "name"), "name");
        // These characters build references: '/' parts a path, ':' stands before a behaviour and
        // '@' before a template.
        if (name.find('/') != std::string::npos || name.find(':') != std::string::npos || name.find('@') != std::string::npos)
            Fail(Ptr(ptr, "name"), "a name has no '/', ':' or '@'");
        if (names_.count(name) || reserved_.count(name) || objectiveAt_.count(name)) Fail(Ptr(ptr, "name"), "the name '" + name + "' is taken");
        std::string kind = Text(Need(e, ptr, "kind", "what it is"), Ptr(ptr, "kind"), "kind");
        Point at = Place(Need(e, ptr, "at", "a mark's letter or [column, row]"), Ptr(ptr, "at"));
        Json obj = {{"name", name}};
        Json over = Json::object();
        // Stays 0 for all kinds but consoles, and is used when no 'facing' is written.
        double facing = 0;
        if (kind == "enemy" || kind == "companion") {
            Allow(e, ptr, kind, {"route", "patrol", "wait", "type", "weapon", "health"});
            std::string tmpl = "enemies/Companion";
            if (kind == "enemy") {
                tmpl = "enemies/EnemySoldier";
                if (e.contains("type")) tmpl = EnemyTemplate(Text(e["type"], Ptr(ptr, "type"), "type"), Ptr(ptr, "type"));
            } else if (e.contains("type")) {
                Fail(Ptr(ptr, "type"), "'type' is for enemies");
            }
            obj["template"] = TemplateOf(e, ptr, tmpl);
            // Route's result replaces the whole object, so it has to be assigned before weapon and
            // health add their fields to it.
            if (e.contains("route")) over[":PrEnemyAI"] = Route(e, ptr, name, at);
            else if (e.contains("patrol") || e.contains("wait")) Fail(ptr, "'patrol' and 'wait' need a 'route'");
            if (e.contains("weapon")) {
                static const std::map<std::string, std::string> w{{"rifle", "EnemyRifle"}, {"machete", "EnemyMachete"}};
                std::string which = Text(e["weapon"], Ptr(ptr, "weapon"), "weapon");
                if (!w.count(which)) Fail(Ptr(ptr, "weapon"), "'weapon' is rifle or machete, got \"" + which + "\"");
                // The empty object keeps the enemy's own 'template' out of this lookup, which is
                // about its weapon.
                over[":PrEnemyAI"]["AssignedWeapon"] = TemplateOf(Json::object(), Ptr(ptr, "weapon"), "enemies/" + w.at(which));
            }
            if (e.contains("health")) over[":PrEnemyAI"]["Health"] = Number(e["health"], Ptr(ptr, "health"), "health");
        } else if (kind == "key") {
            Allow(e, ptr, kind, {"key"});
            std::string key = KeyColour(e, ptr, true);
            obj["template"] = TemplateOf(e, ptr, "pickups/Key" + key);
        } else if (kind == "ammo" || kind == "grenades" || kind == "health" || kind == "shotgun") {
            Allow(e, ptr, kind, {});
            static const std::map<std::string, std::string> t{
                {"ammo", "AmmoPickup"}, {"grenades", "GrenadePickup"}, {"health", "HealthPickup"}, {"shotgun", "ShotgunPickup"}};
            obj["template"] = TemplateOf(e, ptr, "pickups/" + t.at(kind));
        } else if (kind == "itemSpawner") {
            Allow(e, ptr, kind, {"every", "items"});
            obj["template"] = TemplateOf(e, ptr, "pickups/ItemSpawner");
            if (e.contains("every")) over[":PrItemsSpawner"]["timeAfterRespawn"] = Number(e["every"], Ptr(ptr, "every"), "every");
            if (e.contains("items")) {
                static const std::map<std::string, std::string> t{
                    {"ammo", "AmmoPickup"}, {"grenades", "GrenadePickup"}, {"health", "HealthPickup"}, {"shotgun", "ShotgunPickup"}};
                const Json& items = e["items"];
                if (!items.is_array() || items.empty()) Fail(Ptr(ptr, "items"), "'items' is a list of ammo, grenades, health or shotgun");
                Json list = Json::array();
                for (size_t i = 0; i < items.size(); ++i) {
                    std::string iptr = Ptr(Ptr(ptr, "items"), std::to_string(i));
                    std::string it = Text(items[i], iptr, "items");
                    if (!t.count(it)) Fail(iptr, "an item spawner makes ammo, grenades, health or shotgun, not \"" + it + "\"");
                    list.push_back(TemplateOf(Json::object(), iptr, "pickups/" + t.at(it)));
                }
                over[":PrItemsSpawner"]["items"] = list;
            }
        } else if (kind == "console") {
            Allow(e, ptr, kind, {"opens", "key", "disables", "raises"});
            obj["template"] = TemplateOf(e, ptr, "props/WallConsole");
            // Counts the fields given. None and more than one are both faults, as the device gets
            // one target and one message.
            int uses = int(e.contains("opens")) + int(e.contains("disables")) + int(e.contains("raises"));
            if (uses != 1) Fail(ptr, "a console has one of 'opens' (a locked door), 'disables' (a camera) or 'raises' (an alarm)");
            if (e.contains("opens")) {
                std::string target = Text(e["opens"], Ptr(ptr, "opens"), "opens");
                // Doors come from the map and are known already, so this target is checked at
                // once. Marking the door as opened satisfies the check on locked doors in
                // ReadEntities.
                auto door = std::find_if(doors_.begin(), doors_.end(), [&](const Door& d) { return d.name == target; });
                if (door == doors_.end()) Fail(Ptr(ptr, "opens"), "console '" + name + "' opens '" + target + "', which is no door");
                if (!door->locked) Fail(Ptr(ptr, "opens"), "console '" + name + "' opens '" + target + "', which is never locked (draw it with 'D')");
                door->opened = true;
                over[":PrUsableDevice"]["AffectedTarget"] = target;
            } else {
                const bool camera = e.contains("disables");
                const char* field = camera ? "disables" : "raises";
                std::string target = Text(e[field], Ptr(ptr, field), field);
                over[":PrUsableDevice"]["MessageToSend"] = camera ? "DeactivateCamera" : "RaiseAlarm";
                const std::string fptr = Ptr(ptr, field);
                // The camera or alarm may stand further down the list, so the lookup is kept for
                // later. Names and pointers are captured by value because these locals are gone by
                // then. The path comes from names_, since a target that waits for an objective
                // lives below that objective.
                links_.push_back([this, name, target, camera, fptr] {
                    auto it = names_.find(target);
                    const char* want = camera ? "camera" : "alarm";
                    if (it == names_.end() || it->second.kind != want)
                        Fail(fptr, "console '" + name + "' " + (camera ? "disables '" : "raises '") + target + "', which is no " + want);
                    SetOverride(name, ":PrUsableDevice", "AffectedTarget", it->second.path);
                });
            }
            if (e.contains("key")) over[":PrUsableDevice"]["KeyType"] = KeyColour(e, ptr, false, false);
            // A door opened or a camera switched off stays so: a second use would undo it.
            over[":PrUsableDevice"]["oneUse"] = true;
            // Turns the console away from a wall beside it. The result is the fallback for Facing,
            // so a written 'facing' still wins.
            WallBeside(at, facing);
        } else if (kind == "turret") {
            Allow(e, ptr, kind, {"friendly"});
            bool friendly = e.contains("friendly") && e["friendly"].is_boolean() && e["friendly"].get<bool>();
            obj["template"] = TemplateOf(e, ptr, friendly ? "combat/FriendlyTurret" : "combat/Turret");
        } else if (kind == "trap") {
            Allow(e, ptr, kind, {"trap"});
            static const std::map<std::string, std::string> t{
                {"fire", "FireTrap"}, {"spikes", "SpikeTrap"}, {"mine", "Mine"}, {"trapdoor", "TrapDoor"}};
            std::string which = Text(Need(e, ptr, "trap", "fire, spikes, mine or trapdoor"), Ptr(ptr, "trap"), "trap");
            if (!t.count(which)) Fail(Ptr(ptr, "trap"), "'trap' is fire, spikes, mine or trapdoor, got \"" + which + "\"");
            obj["template"] = TemplateOf(e, ptr, "combat/" + t.at(which));
        } else if (kind == "enemySpawner") {
            Allow(e, ptr, kind, {"enemies", "every", "alive", "total", "route", "delay", "perCycle", "radius", "faster", "hunt"});
            // A spawner is written as a plain behaviour and has no template, so 'overrides' is
            // refused for it further down.
            Json spawner = {{"type", "PrEnemySpawner"}};
            Json list = Json::array();
            const Json& enemies = Need(e, ptr, "enemies", "the enemy templates it makes");
            if (!enemies.is_array() || enemies.empty()) Fail(Ptr(ptr, "enemies"), "'enemies' is a list of enemy templates");
            for (size_t i = 0; i < enemies.size(); ++i) {
                const std::string iptr = Ptr(Ptr(ptr, "enemies"), std::to_string(i));
                // A type name (rifle, machete, ...) or a template path.
                if (enemies[i].is_string() && enemies[i].get<std::string>().find('/') == std::string::npos) {
                    // Text without a '/' is an enemy type: 'brute' becomes enemies/EnemyBrute.
                    list.push_back(TemplateOf(Json::object(), iptr, EnemyTemplate(enemies[i].get<std::string>(), iptr)));
                    continue;
                }
                // Wrapped in an object so that TemplateOf finds the path in a 'template' field and
                // applies its usual checks, also when the value isn't text.
                Json one = {{"template", enemies[i]}};
                list.push_back(TemplateOf(one, iptr, ""));
            }
            if (e.contains("delay")) spawner["SpawnStartDelay"] = Number(e["delay"], Ptr(ptr, "delay"), "delay");
            if (e.contains("perCycle")) spawner["SpawnPerCycle"] = Number(e["perCycle"], Ptr(ptr, "perCycle"), "perCycle");
            if (e.contains("radius")) spawner["SpawnerRadius"] = Number(e["radius"], Ptr(ptr, "radius"), "radius");
            if (e.contains("faster")) spawner["SpawnRateAcceleration"] = Number(e["faster"], Ptr(ptr, "faster"), "faster");
            if (e.contains("hunt")) spawner["SearchPlayerAfterSpawn"] = Flag(e, ptr, "hunt");
            spawner["Enemy"] = list;
            if (e.contains("every")) spawner["SpawnRate"] = Number(e["every"], Ptr(ptr, "every"), "every");
            if (e.contains("alive")) spawner["waveCount"] = Number(e["alive"], Ptr(ptr, "alive"), "alive");
            if (e.contains("total")) spawner["MaxCount"] = Number(e["total"], Ptr(ptr, "total"), "total");
            if (e.contains("route")) {
                Json r = Route(e, ptr, name, at);
                // The spawner takes just the reference to the route; Route has already stored the
                // route object itself.
                spawner["EnemyPatrolRoute"] = r["waypointRoute"];
            }
            obj["behaviours"] = Json::array({spawner});
        } else if (kind == "hostage") {
            Allow(e, ptr, kind, {});
            obj["template"] = TemplateOf(e, ptr, "props/Hostage");
        } else if (kind == "destroyable") {
            Allow(e, ptr, kind, {"what", "health"});
            static const std::map<std::string, std::string> t{
                {"barrel", "Barrel"}, {"explosive", "ExplosiveBarrel"}, {"crate", "Crate"}, {"target", "PracticeTarget"}};
            std::string what = e.contains("what") ? Text(e["what"], Ptr(ptr, "what"), "what") : "barrel";
            if (!t.count(what)) Fail(Ptr(ptr, "what"), "'what' is barrel, explosive, crate or target, got \"" + what + "\"");
            obj["template"] = TemplateOf(e, ptr, "props/" + t.at(what));
            if (e.contains("health")) over[":PrDestroyableActor"]["Health"] = Number(e["health"], Ptr(ptr, "health"), "health");
        } else if (kind == "camera") {
            Allow(e, ptr, kind, {"guards", "alarm", "radius"});
            const bool alarm = Flag(e, ptr, "alarm");
            obj["template"] = TemplateOf(e, ptr, alarm ? "props/AlarmCamera" : "props/SecurityCamera");
            if (e.contains("radius")) {
                if (!alarm) Fail(Ptr(ptr, "radius"), "'radius' is for a camera with 'alarm'");
                over[":LevelAlarm"]["radius"] = Number(e["radius"], Ptr(ptr, "radius"), "radius");
            }
            if (e.contains("guards")) {
                std::string target = Text(e["guards"], Ptr(ptr, "guards"), "guards");
                // Noted at once, so that a 'cameras' objective can find the destroyable that the
                // camera reveals.
                guards_[name] = target;
                const std::string gptr = Ptr(ptr, "guards");
                links_.push_back([this, name, target, gptr] {
                    auto it = names_.find(target);
                    if (it == names_.end() || it->second.kind != "destroyable")
                        Fail(gptr, "camera '" + name + "' guards '" + target + "', which is no destroyable");
                    // Hidden until the camera is switched off.
                    hidden_.insert(target);
                    // Finish reads both the hidden mark and this override, so the links have to
                    // run before any entity is finished.
                    SetOverride(name, ":SecurityCameraDeactivation", "ObjectToShow", it->second.path);
                });
            }
        } else if (kind == "alarm") {
            Allow(e, ptr, kind, {"radius", "tripwire"});
            obj["template"] = TemplateOf(e, ptr, "props/Alarm");
            if (e.contains("radius")) over[":LevelAlarm"]["radius"] = Number(e["radius"], Ptr(ptr, "radius"), "radius");
            if (e.contains("tripwire")) {
                const Json& t = e["tripwire"];
                if (!t.is_array() || t.size() != 2 || !t[0].is_number() || !t[1].is_number() || t[0].get<double>() <= 0 || t[1].get<double>() <= 0)
                    Fail(Ptr(ptr, "tripwire"), "'tripwire' is [width, depth] in metres");
                over[":LevelAlarm"]["tripwire"] = true;
                // The collider is 2 m high; the two numbers in the source are its width along x
                // and its depth along z.
                over[":BoxCollider"]["size"] = Vec(t[0].get<double>(), 2, t[1].get<double>());
            }
        } else if (kind == "search") {
            Allow(e, ptr, kind, {"area"});
            obj["template"] = TemplateOf(e, ptr, "props/SearchTarget");
            // It hides somewhere in its area (the whole map unless a mark names one) at the start.
            int c0 = 1, c1 = w_ - 2, r0 = 1, r1 = h_ - 2;
            // The default limits leave out the outermost ring of tiles; the box around a mark
            // replaces them.
            if (e.contains("area")) {
                const Json& a = e["area"];
                if (!a.is_string() || a.get<std::string>().size() != 1 || !IsMark(a.get<std::string>()[0]))
                    Fail(Ptr(ptr, "area"), "'area' is a mark's letter a-z");
                auto it = marks_.find(a.get<std::string>()[0]);
                if (it == marks_.end()) Fail(Ptr(ptr, "area"), "no mark '" + a.get<std::string>() + "' on the map");
                c0 = w_, c1 = 0, r0 = h_, r1 = 0;
                for (auto [c, r] : it->second) c0 = std::min(c0, c), c1 = std::max(c1, c), r0 = std::min(r0, r), r1 = std::max(r1, r);
            }
            Json& m = over[":moverObjetivoaBuscar"];
            // The limits are whole metres inside the outer edges of the tiles. On a map 11 wide,
            // columns 1 to 9 reach from -4.5 to 4.5 and give -4 to 4. Rows grow to the south, so
            // minZ comes from the last row and maxZ from the first.
            m["minX"] = static_cast<int>(std::ceil(TileX(c0, w_) - 0.5)), m["maxX"] = static_cast<int>(std::floor(TileX(c1, w_) + 0.5));
            m["minZ"] = static_cast<int>(std::ceil(TileZ(r1, h_) - 0.5)), m["maxZ"] = static_cast<int>(std::floor(TileZ(r0, h_) + 0.5));
        } else if (kind == "prop") {
            Allow(e, ptr, kind, {});
            // A prop has no built-in template, so the empty fallback makes 'template' required.
            obj["template"] = TemplateOf(e, ptr, "");
        } else {
            Fail(Ptr(ptr, "kind"), "unknown kind '" + kind +
                                       "' (enemy, companion, key, ammo, grenades, health, shotgun, itemSpawner, console, turret, trap, "
                                       "enemySpawner, hostage, camera, alarm, destroyable, search, prop)");
        }
        if (e.contains("overrides")) {
            if (!e["overrides"].is_object() || !obj.contains("template")) Fail(Ptr(ptr, "overrides"), "'overrides' is an object, for kinds made from a template");
            // A JSON merge patch: what the source gives wins over the fields set above, nested
            // objects are merged and a null removes a field.
            over.merge_patch(e["overrides"]);
        }
        obj["position"] = Position(at);
        // The shift towards the wall is worked out from the tile alone, so it also applies when
        // 'facing' is written by hand.
        if (kind == "console") obj["position"] = ConsolePosition(at);
        facing = Facing(e, ptr, facing);
        if (facing != 0) obj["rotation"] = Vec(0, facing, 0);
        if (!over.empty()) obj["overrides"] = over;
        std::string path = name;
        if (e.contains("objective")) {
            // It appears when that objective starts, as the objects a level lays under it do.
            std::string o = Text(e["objective"], Ptr(ptr, "objective"), "objective");
            auto it = objectiveAt_.find(o);
            if (it == objectiveAt_.end()) Fail(Ptr(ptr, "objective"), "entity '" + name + "' waits for objective '" + o + "', which is no objective");
            // The entity becomes a child of the objective's object, so references to it need this
            // longer path. It is held in under_ until Objective adds it to the scene.
            path = "Game/" + o + "/" + name;
            under_[o].push_back(obj);
        } else {
            entities_.push_back(obj);
        }
        // From here on the name is taken, and links and objectives can find the entity by it.
        names_[name] = {path, kind, at};
        pointers_[name] = ptr;
    }

    // A field set on an entity once the whole list is read (links to entities further down).
    void SetOverride(const std::string& entity, const std::string& behaviour, const std::string& field, const Json& value) {
        // Kept apart, as the entity's object has already been stored in entities_ or under_ when
        // the links run.
        lateOverrides_[entity][behaviour][field] = value;
    }

    // What links added to an entity after it was read.
    void Finish(Json& e) const {
        // Called from Objective for entities that wait for one and from Emit for the rest, in both
        // cases after the links.
        const std::string name = e["name"].get<std::string>();
        if (auto it = lateOverrides_.find(name); it != lateOverrides_.end()) {
            Json over = e.contains("overrides") ? e["overrides"] : Json::object();
            Json late = it->second;
            late.merge_patch(over);  // the source's own overrides win
            e["overrides"] = late;
        }
        if (hidden_.count(name)) e["active"] = false;
    }

    std::string EnemyTemplate(const std::string& type, const std::string& ptr) {
        static const std::map<std::string, std::string> t{
            {"soldier", "EnemySoldier"}, {"brute", "EnemyBrute"}, {"pod", "EnemyPod"}};
        auto it = t.find(type);
        if (it == t.end()) Fail(ptr, "an enemy type is soldier, brute or pod, got \"" + type + "\"");
        return "enemies/" + it->second;
    }

    // An absent flag is false; text or a number is a fault rather than being taken as true.
    bool Flag(const Json& e, const std::string& ptr, const char* key) {
        if (!e.contains(key)) return false;
        if (!e[key].is_boolean()) Fail(Ptr(ptr, key), std::string("'") + key + "' is true or false");
        return e[key].get<bool>();
    }

    // A key pickup may be the master key; a console asks for one colour (the master key opens
    // any of them).
    std::string KeyColour(const Json& e, const std::string& ptr, bool required, bool master = true) {
        // With required false a missing field gives an empty text. With master false 'Full' is
        // refused although it is in the set.
        static const std::set<std::string> colours{"Blue", "Yellow", "Red", "Full"};
        const std::string choice = master ? "Blue, Yellow, Red or Full" : "Blue, Yellow or Red";
        if (!e.contains("key")) {
            if (required) Fail(ptr, "missing 'key': " + choice);
            return "";
        }
        std::string k = Text(e["key"], Ptr(ptr, "key"), "key");
        if (!colours.count(k) || (!master && k == "Full")) Fail(Ptr(ptr, "key"), "'key' is " + choice + ", got \"" + k + "\"");
        return k;
    }

    // A console stands against the first wall beside its tile (north, east, south, west),
    // facing away from it; `facing` is left alone when no wall is beside it.
    bool WallBeside(Point at, double& facing) const {
        // The tiles are tried in the order of the arrays and the first '#' decides: a console in a
        // corner with walls to the north and east gets 180 and faces south. Cover doesn't count as
        // a wall.
        int c = static_cast<int>(at.u), r = static_cast<int>(at.v);
        const int dc[] = {0, 1, 0, -1}, dr[] = {-1, 0, 1, 0};
        const double away[] = {180, -90, 0, 90};
        for (int k = 0; k < 4; ++k)
            if (At(c + dc[k], r + dr[k]) == '#') {
                facing = away[k];
                return true;
            }
        return false;
    }

    Json ConsolePosition(Point at) const {
        constexpr double kToWall = 0.3;  // its body's back at the wall's face
        double facing = 0;
        Json p = Position(at);
        if (!WallBeside(at, facing)) return p;
        const double rad = facing * 3.14159265358979323846 / 180;
        // Moves against the facing, so towards the wall. With a wall to the north the facing is
        // 180, the cosine is -1 and z grows by 0.3. Rounding makes the shift on the other axis
        // exactly 0 instead of a tiny remainder.
        return Vec(p[0].get<double>() - std::round(std::sin(rad)) * kToWall, 0, p[2].get<double>() - std::round(std::cos(rad)) * kToWall);
    }

    // The patrol route object, checked for walls on the way; returns the enemy's overrides.
    Json Route(const Json& e, const std::string& ptr, const std::string& name, Point start) {
        // Stores the route object in routes_ and returns the fields that point an enemy at it.
        // Legs are checked as straight lines with FirstBlock: from the entity to its first point,
        // between neighbours, and back to the first point when the route is a longer loop.
        const Json& route = e["route"];
        std::string rptr = Ptr(ptr, "route");
        if (!route.is_array() || route.size() < 2) Fail(rptr, "'route' is a list of at least two places");
        bool pingpong = false;
        if (e.contains("patrol")) {
            std::string p = Text(e["patrol"], Ptr(ptr, "patrol"), "patrol");
            if (p != "loop" && p != "pingpong") Fail(Ptr(ptr, "patrol"), "'patrol' is loop or pingpong, got \"" + p + "\"");
            pingpong = p == "pingpong";
        }
        std::vector<Point> pts;
        for (size_t i = 0; i < route.size(); ++i) pts.push_back(Place(route[i], Ptr(rptr, std::to_string(i))));
        auto check = [&](Point a, Point b, const std::string& at, const std::string& what) {
            if (auto [c, r] = FirstBlock(a, b); c >= 0)
                Fail(at, "the route of '" + name + "' goes through the " + (At(c, r) == '#' ? "wall" : "cover") + " at " + TileName(c, r) + " " + what);
        };
        check(start, pts[0], Ptr(rptr, "0"), "on its way to its first point");
        // Points count from 1 in the message, while the JSON pointer counts from 0.
        for (size_t i = 1; i < pts.size(); ++i)
            check(pts[i - 1], pts[i], Ptr(rptr, std::to_string(i)), "between points " + std::to_string(i) + " and " + std::to_string(i + 1));
        // A pingpong route walks back over legs that are already checked, and so does a loop of
        // two points.
        if (!pingpong && pts.size() > 2) check(pts.back(), pts[0], Ptr(rptr, "0"), "from its last point back to its first");
        std::string routeName = name + "Route";
        if (names_.count(routeName)) Fail(Ptr(ptr, "name"), "the name '" + routeName + "' is taken");
        // Keeps an entity further down the list from taking the name of this route.
        reserved_.insert(routeName);
        Json wps = Json::array(), children = Json::array();
        for (size_t i = 0; i < pts.size(); ++i) {
            // This path must match where Emit puts the routes: a 'Routes' object with one child
            // for each route, which in turn holds the WP children.
            wps.push_back("Routes/" + routeName + "/WP" + std::to_string(i));
            children.push_back({{"name", "WP" + std::to_string(i)}, {"position", Position(pts[i])}});
        }
        Json behaviour = {{"type", "PrWaypointsRoute"}, {"waypoints", wps}, {"oneWayPath", pingpong}};
        if (e.contains("wait")) behaviour["timeToWait"] = Number(e["wait"], Ptr(ptr, "wait"), "wait");
        routes_.push_back({{"name", routeName}, {"behaviours", Json::array({behaviour})}, {"children", children}});
        Json over = {{"waypointRoute", "Routes/" + routeName + ":PrWaypointsRoute"}};
        if (pingpong) over["waypointPingPong"] = true;
        return over;
    }

    // Objective names come first: entities may wait for one, and objectives name entities.
    void ObjectiveNames(const Json& d) {
        // Fills objectiveAt_ and objectiveNames_ in list order, so that Objective can take its
        // name by number. An unnamed third entry becomes Objective3, and fails if an earlier entry
        // already has that name.
        if (!d.contains("objectives")) return;
        if (!d["objectives"].is_array()) Fail("/objectives", "'objectives' must be a list");
        const Json& list = d["objectives"];
        for (size_t i = 0; i < list.size(); ++i) {
            std::string ptr = "/objectives/" + std::to_string(i);
            std::string name = "Objective" + std::to_string(i + 1);
            if (list[i].is_object() && list[i].contains("name")) {
                name = Text(list[i]["name"], Ptr(ptr, "name"), "name");
                if (name.find_first_of("/:@") != std::string::npos) Fail(Ptr(ptr, "name"), "a name has no '/', ':' or '@'");
            }
            // EndZone is a child of Game, as the objectives are, so its name is refused here even
            // when the map has no 'E' tiles.
            if (objectiveAt_.count(name) || reserved_.count(name) || name == "EndZone")
                Fail(list[i].is_object() && list[i].contains("name") ? Ptr(ptr, "name") : ptr, "the name '" + name + "' is taken");
            objectiveAt_[name] = i;
            objectiveNames_.push_back(name);
        }
    }

    // What each objective kind watches: the game's objective type it runs as, and the entity
    // kinds its targets may be.
    struct ObjectiveKind {
        const char* type;
        std::set<std::string> takes;  // empty: any one place (reach, hold)
        const char* takesText;
    };
    // 'cameras' runs as Destroy because Objective swaps each camera for the destroyable it guards.
    // 'free' and 'search' run as Collect with fewer kinds allowed.
    static const std::map<std::string, ObjectiveKind>& ObjectiveKinds() {
        static const std::map<std::string, ObjectiveKind> k{
            {"reach", {"Reach", {}, ""}},
            {"hold", {"Wait", {}, ""}},
            {"kill", {"Kill", {"enemy", "enemySpawner"}, "enemies and enemy spawners"}},
            {"destroy", {"Destroy", {"destroyable"}, "destroyables"}},
            {"collect", {"Collect", {"key", "ammo", "grenades", "health", "shotgun", "hostage", "search"}, "pickups, hostages and search targets"}},
            {"free", {"Collect", {"hostage"}, "hostages"}},
            {"search", {"Collect", {"search"}, "search targets"}},
            {"cameras", {"Destroy", {"camera"}, "security cameras"}},
        };
        return k;
    }

    // Looks at the first letter alone: "an enemy", "a camera". The kind must not be empty, which
    // holds for the kinds stored in names_.
    static std::string Article(const std::string& kind) {
        return std::string(std::string("aeiou").find(kind[0]) != std::string::npos ? "an " : "a ") + kind;
    }

    // A trigger zone the objective owns: a reach target or a zone to hold.
    Json Zone(const std::string& name, Point centre, double sx, double sz, bool hold) const {
        Json colour = hold ? Colour(0.2, 0.5, 1, 0.45) : Colour(0.2, 0.9, 0.3, 0.5);
        Json pad = BoxMesh("Pad", Vec(sx, 0.02, sz), colour);
        pad["position"] = Vec(0, 0.03, 0);
        // The pad becomes a flat cylinder, still scaled to the zone's width and depth, while the
        // trigger below stays a box.
        pad["behaviours"][0]["mesh"] = "cylinder";
        Json& mat = pad["behaviours"][0]["materials"][0];
        mat["shader"] = "Transparent";
        mat["_EmissionColor"] = hold ? Colour(0.1, 0.25, 0.5) : Colour(0.1, 0.45, 0.15);
        // The trigger is 2 m high with its centre at 1 m, so it reaches up from the floor.
        Json trigger = {{"type", "BoxCollider"}, {"size", Vec(sx, 2, sz)}, {"center", Vec(0, 1, 0)}, {"isTrigger", true}};
        return {{"name", name},
                {"layer", "Trigger"},
                {"position", Position(centre)},
                {"behaviours", Json::array({trigger, {{"type", "PrReachTarget"}}})},
                {"children", Json::array({pad})}};
    }

    // The zone of a reach or hold objective: over a mark's tiles (`at`), or around the one
    // thing it names.
    Json ObjectiveZone(const Json& o, const std::string& ptr, const std::string& label, bool hold) {
        const bool hasAt = o.contains("at"), hasTargets = o.contains("targets");
        // Equal means both or neither, and each of these is a fault.
        if (hasAt == hasTargets) Fail(ptr, label + " (" + std::string(hold ? "hold" : "reach") + ") needs either 'at' (a place) or 'targets' (one name)");
        Point centre;
        double sx = 3, sz = 3;  // metres around a named thing
        if (hasAt) {
            const Json& at = o["at"];
            centre = Place(at, Ptr(ptr, "at"));
            if (at.is_string() && at.get<std::string>().size() == 1) {
                // Place has accepted the letter, so the mark exists. A mark 1 tile wide and 4 deep
                // gives a zone of 2 x 4 m, as no side goes below 2.
                auto [w, h] = MarkSize(at.get<std::string>()[0]);
                sx = std::max(2, w), sz = std::max(2, h);
            }
        } else {
            const Json& targets = o["targets"];
            if (!targets.is_array() || targets.size() != 1) Fail(Ptr(ptr, "targets"), label + " takes one target");
            const Named& n = Target(targets[0], Ptr(Ptr(ptr, "targets"), "0"), label);
            centre = n.at;
            if (n.kind == "end zone") {
                // The end zone is covered at its full size; other named things keep the 3 x 3 m
                // around them.
                auto [w, h] = EndSize();
                sx = w, sz = h;
            }
        }
        if (o.contains("size")) {
            const Json& sz2 = o["size"];
            if (!sz2.is_array() || sz2.size() != 2 || !sz2[0].is_number() || !sz2[1].is_number() || sz2[0].get<double>() <= 0 || sz2[1].get<double>() <= 0)
                Fail(Ptr(ptr, "size"), "'size' is [width, depth] in metres");
            // A written size wins over what the mark, the end zone or the default gave.
            sx = sz2[0].get<double>(), sz = sz2[1].get<double>();
        }
        // Objective builds its reference to the zone from the name given here.
        return Zone(hold ? "Zone" : "Target", centre, sx, sz, hold);
    }

    // The reference points into names_, which no longer changes once the objectives are being
    // read.
    const Named& Target(const Json& v, const std::string& ptr, const std::string& label) {
        std::string t = Text(v, ptr, "targets");
        auto it = names_.find(t);
        if (it == names_.end()) Fail(ptr, label + " names '" + t + "', which is nothing in this level");
        return it->second;
    }

    // Turns one entry into a PrObjective object and adds it to objectives_. The number counts from
    // 1 and must follow the order that ObjectiveNames saw, since the name is taken from that list.
    void Objective(const Json& o, const std::string& ptr, size_t number) {
        if (!o.is_object()) Fail(ptr, "an objective is an object with 'kind', 'text' and 'targets'");
        static const std::set<std::string> fields{"name", "kind", "title", "text", "done", "targets", "at", "size", "time", "important", "compass"};
        for (auto& [k, v] : o.items())
            if (!fields.count(k)) Fail(Ptr(ptr, k), "unknown field '" + k + "' for an objective");
        const std::string kindList = "reach, kill, destroy, collect, hold, free, search or cameras";
        std::string kind = Text(Need(o, ptr, "kind", kindList.c_str()), Ptr(ptr, "kind"), "kind");
        auto rule = ObjectiveKinds().find(kind);
        if (rule == ObjectiveKinds().end()) Fail(Ptr(ptr, "kind"), "objective kind '" + kind + "' is not " + kindList);
        const std::string label = "objective " + std::to_string(number);
        const std::string& name = objectiveNames_[number - 1];
        std::string text = Text(Need(o, ptr, "text", "what the HUD says"), Ptr(ptr, "text"), "text");
        Json beh = {{"type", "PrObjective"},
                    {"ObjectiveType", rule->second.type},
                    {"missionTitle", o.contains("title") ? Text(o["title"], Ptr(ptr, "title"), "title") : "OBJECTIVE " + std::to_string(number)},
                    {"missionDescription", text}};
        if (o.contains("done")) beh["missionCompleteText"] = Text(o["done"], Ptr(ptr, "done"), "done");
        for (const char* flag : {"important", "compass"})
            if (o.contains(flag)) {
                if (!o[flag].is_boolean()) Fail(Ptr(ptr, flag), std::string("'") + flag + "' is true or false");
                beh[std::string(flag) == "important" ? "isImportant" : "usePlayerCompass"] = o[flag];
            }
        const bool hold = kind == "hold";
        if (o.contains("time")) {
            // For 'hold' the time is how long to hold the zone and is required; for the other
            // kinds it is a limit, switched on by useTimeLimit.
            double t = Number(o["time"], Ptr(ptr, "time"), "time");
            if (t <= 0) Fail(Ptr(ptr, "time"), "'time' is seconds, more than 0");
            beh["timeLimit"] = t;
            if (!hold) beh["useTimeLimit"] = true;
        } else if (hold) {
            Fail(ptr, "missing 'time': the seconds to hold the zone");
        }
        Json children = Json::array();
        if (rule->second.takes.empty()) {
            Json zone = ObjectiveZone(o, ptr, label, hold);
            // The zone becomes a child of this objective, so its path runs through Game and the
            // objective's name.
            beh[hold ? "resistZone" : "reachTarget"] = "Game/" + name + "/" + zone["name"].get<std::string>();
            children.push_back(zone);
        } else {
            if (o.contains("at") || o.contains("size")) Fail(Ptr(ptr, o.contains("at") ? "at" : "size"), label + " takes 'targets', not a place");
            const Json& targets = Need(o, ptr, "targets", "the names it is about");
            if (!targets.is_array() || targets.empty()) Fail(Ptr(ptr, "targets"), "'targets' is a list of names");
            Json enemies = Json::array(), spawners = Json::array(), listed = Json::array();
            for (size_t i = 0; i < targets.size(); ++i) {
                std::string tptr = Ptr(Ptr(ptr, "targets"), std::to_string(i));
                const Named& n = Target(targets[i], tptr, label);
                const std::string t = targets[i].get<std::string>();
                if (!rule->second.takes.count(n.kind))
                    Fail(tptr, label + " names '" + t + "', " + Article(n.kind) + "; " + kind + " takes " + rule->second.takesText);
                if (n.kind == "enemy") enemies.push_back(n.path + ":PrEnemyAI");
                else if (n.kind == "enemySpawner") spawners.push_back(n.path + ":PrEnemySpawner");
                else if (n.kind == "destroyable") listed.push_back(n.path + ":PrDestroyableActor");
                else if (n.kind == "camera") {
                    // The objective watches what the camera guards, not the camera itself. The
                    // lookup by at() finds it, since the links have already refused a guarded name
                    // that isn't a destroyable.
                    auto g = guards_.find(t);
                    if (g == guards_.end()) Fail(tptr, label + " names camera '" + t + "', which guards nothing to destroy once it is off ('guards')");
                    listed.push_back(names_.at(g->second).path + ":PrDestroyableActor");
                } else {
                    listed.push_back(n.path + ":PrPickupObject");
                }
            }
            // Enemies and spawners go into separate lists, and an empty list is left out of the
            // scene.
            if (kind == "kill") {
                if (!enemies.empty()) beh["enemies"] = enemies;
                if (!spawners.empty()) beh["enemySpawners"] = spawners;
            } else {
                // The type is a char pointer, so it is compared through std::string; comparing two
                // pointers would test addresses and not text.
                beh[rule->second.type == std::string("Destroy") ? "detroyableTargets" : "pickupableObjects"] = listed;
            }
        }
        // Waiting entities are finished here and moved out of under_. Each objective is read once,
        // so they aren't needed there again.
        if (auto u = under_.find(name); u != under_.end())
            for (Json& e : u->second) {
                Finish(e);
                children.push_back(std::move(e));
            }
        Json obj = {{"name", name}, {"behaviours", Json::array({beh})}};
        if (!children.empty()) obj["children"] = children;
        objectives_.push_back(obj);
    }

    // The lookup throws for a letter that isn't on the map, so Place has to accept it first.
    // Columns 2 to 4 give a width of 4 - 2 + 1 = 3.
    std::pair<int, int> MarkSize(char mark) const {
        int c0 = w_, c1 = 0, r0 = h_, r1 = 0;
        for (auto [c, r] : marks_.at(mark)) c0 = std::min(c0, c), c1 = std::max(c1, c), r0 = std::min(r0, r), r1 = std::max(r1, r);
        return {c1 - c0 + 1, r1 - r0 + 1};
    }

    // Needs at least one 'E' tile, which holds whenever names_ has an entry of kind 'end zone'.
    std::pair<int, int> EndSize() const {
        int c0 = w_, c1 = 0, r0 = h_, r1 = 0;
        for (auto [c, r] : endTiles_) c0 = std::min(c0, c), c1 = std::max(c1, c), r0 = std::min(r0, r), r1 = std::max(r1, r);
        return {c1 - c0 + 1, r1 - r0 + 1};
    }

    // --- the scene -----------------------------------------------------------------------------

    Json Rect(const TileRect& t, double y, double height) const {
        // Gives [centre, size]. From the middle of the first tile it goes half of the remaining
        // width east and half of the remaining height south: at column 2, 3 tiles wide on a map 10
        // wide, x = -2.5 + 1 = -1.5.
        double x = TileX(t.col, w_) + (t.width - 1) / 2.0, z = TileZ(t.row, h_) - (t.height - 1) / 2.0;
        return Json::array({Vec(x, y, z), Vec(t.width, height, t.height)});
    }

    // Builds the scene from what the readers left behind. Object names and nesting have to agree
    // with the references made earlier, such as those that begin with Routes/ or Game/, or the
    // paths lead nowhere.
    Json Emit() {
        Json objects = Json::array();
        const Json& d = doc_.value;
        // Facing reads a 'facing' field, so the level's value is wrapped in an object; without one
        // the players look east.
        double spawnFacing = Facing(d.contains("spawnFacing") ? Json{{"facing", d["spawnFacing"]}} : Json::object(), "/spawnFacing", 90);

        Json setup = {{"type", "PrGameSetup"},
                      {"mode", "SinglePlayer"},
                      {"actualPlayerCount", 1},
                      {"playersSettings", "settings/PlayerSettings.json"},
                      {"playerSettings", "settings/PlayerSettings.json"},
                      {"levelSettings", "settings/LevelSettings.json"},
                      {"weaponList", "settings/WeaponList.json"},
                      {"LevelCompleteUI", "@templates/ui/LevelComplete.json"},
                      {"GameOverUI", "@templates/ui/GameOver.json"}};
        Json prefabs = Json::array(), spawnPaths = Json::array(), spawns = Json::array();
        // The map is sorted by digit, so '1' becomes Spawn0, and the lists of prefabs and spawn
        // paths stay in step by index.
        for (auto& [ch, tile] : spawns_) {
            std::string n = "Spawn" + std::to_string(ch - '1');
            prefabs.push_back("@templates/characters/Soldier.json");
            spawnPaths.push_back("Spawns/" + n);
            Json trigger = {{"type", "BoxCollider"}, {"size", Vec(1.5, 2, 1.5)}, {"center", Vec(0, 1, 0)}, {"isTrigger", true}};
            spawns.push_back({{"name", n},
                              {"layer", "Trigger"},
                              {"position", Position({tile.first + 0.5, tile.second + 0.5})},
                              {"rotation", Vec(0, spawnFacing, 0)},
                              {"behaviours", Json::array({trigger, {{"type", "PrSpawnPoint"}}})},
                              {"children", Json::array({{{"name", "Marker"}}})}});
        }
        setup["playersPrefabs"] = prefabs;
        setup["playersSpawnPos"] = spawnPaths;
        Json game = {{"name", "Game"}, {"behaviours", Json::array({setup})}};
        Json gameChildren = Json::array();
        if (!objectives_.empty()) {
            Json list = Json::array();
            // The list keeps the order of the source, and each path leads to one of the children
            // added just below.
            for (const std::string& n : objectiveNames_) list.push_back("Game/" + n + ":PrObjective");
            game["behaviours"].push_back({{"type", "PrObjectivesManager"},
                                          {"Objectives", list},
                                          {"objectivesHUD", "@templates/ui/ObjectivesHUD.json"},
                                          {"objectiveCompleteHUD", "@templates/ui/ObjectiveCompleteHUD.json"},
                                          {"missionCompleteCanvas", "@templates/ui/AllObjectivesClear.json"}});
            for (const Json& o : objectives_) gameChildren.push_back(o);
        }
        if (!endTiles_.empty()) {
            int c0 = w_, c1 = 0, r0 = h_, r1 = 0;
            for (auto [c, r] : endTiles_) c0 = std::min(c0, c), c1 = std::max(c1, c), r0 = std::min(r0, r), r1 = std::max(r1, r);
            double sx = c1 - c0 + 1, sz = r1 - r0 + 1;
            // The centre is at y = 1, so the 2 m collider starts at the floor. The pad's -0.97 is
            // relative to that centre and puts it at y = 0.03.
            Json p = Position({(c0 + c1 + 1) / 2.0, (r0 + r1 + 1) / 2.0}, 1);
            Json pad = BoxMesh("Pad", Vec(sx, 0.04, sz), Colour(0.2, 0.8, 0.3));
            pad["position"] = Vec(0, -0.97, 0);
            pad["behaviours"][0]["materials"][0]["_EmissionColor"] = Colour(0.05, 0.35, 0.1);
            gameChildren.push_back({{"name", "EndZone"},
                                            {"layer", "Trigger"},
                                            {"position", p},
                                            {"behaviours", Json::array({{{"type", "BoxCollider"}, {"size", Vec(sx, 2, sz)}, {"isTrigger", true}},
                                                                        {{"type", "PrEndLevelZone"}}})},
                                    {"children", Json::array({pad})}});
        }
        if (!gameChildren.empty()) game["children"] = gameChildren;
        objects.push_back(game);
        objects.push_back({{"name", "Spawns"}, {"children", spawns}});
        objects.push_back({{"name", "Sun"}, {"rotation", Vec(50, -30, 0)},
                           {"behaviours", Json::array({{{"type", "Light"}, {"fields", {{"type", "Directional"}, {"intensity", 1.1}}}}})}});

        Json floor = Json::array();
        // Each tile that isn't empty gets floor, also under walls and doors. The blocks are 1 m
        // thick with their centre at -0.5, so the top is at y = 0.
        auto floors = Merge(map_, [](char c) { return c != ' '; });
        for (size_t i = 0; i < floors.size(); ++i) {
            Json r = Rect(floors[i], -0.5, 1);
            floor.push_back(Block("Floor" + std::to_string(i), "Level", r[0], r[1], Colour(0.47, 0.46, 0.42)));
        }
        objects.push_back({{"name", "Floor"}, {"children", floor}});
        Json walls = Json::array();
        for (size_t i = 0; i < walls_.size(); ++i) {
            Json r = Rect(walls_[i], kWallHeight / 2, kWallHeight);
            walls.push_back(Block("Wall" + std::to_string(i), "Wall", r[0], r[1], Colour(0.36, 0.33, 0.3)));
        }
        objects.push_back({{"name", "Walls"}, {"children", walls}});
        if (!cover_.empty()) {
            Json cover = Json::array();
            for (size_t i = 0; i < cover_.size(); ++i) {
                Json r = Rect(cover_[i], kCoverHeight / 2, kCoverHeight);
                cover.push_back(Block("Cover" + std::to_string(i), "Wall", r[0], r[1], Colour(0.55, 0.45, 0.3)));
            }
            objects.push_back({{"name", "Cover"}, {"children", cover}});
        }
        for (const Door& door : doors_) {
            Point mid{door.tiles[1].first + 0.5, door.tiles[1].second + 0.5};
            // Two tiles in the same row mean a run from west to east, for which the door is turned
            // by 90 degrees; a run from north to south keeps the template's own direction.
            bool alongRow = door.tiles[0].second == door.tiles[1].second;
            Json o = {{"name", door.name}, {"template", "@templates/props/SlidingDoor.json"}, {"position", Position(mid)}};
            if (alongRow) o["rotation"] = Vec(0, 90, 0);
            // A locked door starts with IsActive false; the console that opens it refers to it by
            // the door's name.
            if (door.locked) o["overrides"] = {{":PrDoorManager", {{"IsActive", false}}}};
            objects.push_back(o);
        }
        if (!routes_.empty()) objects.push_back({{"name", "Routes"}, {"children", routes_}});
        // Works on copies, so entities_ keeps what was read. Entities that wait for an objective
        // aren't in this list; they are already children below Game.
        for (Json e : entities_) {
            Finish(e);
            objects.push_back(std::move(e));
        }
        if (!botRoute_.empty()) objects.push_back({{"name", "BotRoute"}, {"children", botRoute_}});
        objects.push_back({{"name", "PauseMenu"}, {"template", "@templates/ui/PauseMenu.json"}});
        // The game-over screen shows the level's interstitial advert, loaded as the level starts.
        objects.push_back({{"name", "Interestitial"}, {"behaviours", Json::array({{{"type", "adCargaInterestitial"}}})}});
        Json masks = Json::array();
        // Gives the names Mask00 to Mask12, padded to two digits.
        for (int i = 0; i < 13; ++i) masks.push_back("@templates/masks/Mask" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".json");
        objects.push_back({{"name", "Mascaras"}, {"behaviours", Json::array({{{"type", "Mascaras"}, {"mascaras", masks}}})}});
        objects.push_back(Outskirts());

        // A level always has its navigation mesh, also when its only enemies wait for an
        // objective (inactive at the load, when the mesh is baked).
        Json settings = {{"ambientLight", Vec(0.4, 0.42, 0.48)}, {"navigation", Json::object()}};
        // Checked at this late stage, so a fault is thrown out of Emit; Run catches it like those
        // of the readers.
        if (d.contains("ambient")) {
            const Json& a = d["ambient"];
            if (!a.is_array() || a.size() != 3 || !a[0].is_number() || !a[1].is_number() || !a[2].is_number())
                Fail("/ambient", "'ambient' is [red, green, blue]");
            settings["ambientLight"] = a;
        }
        return {{"settings", settings}, {"objects", objects}};
    }

    // Ground and high blocks beyond the walls, so the camera looking past the level's edge
    // sees land and buildings rather than the clear colour.
    Json Outskirts() const {
        // The ground goes well past the map on each side: for a map 20 wide and 10 high it is 2 *
        // 20 + 200 = 240 m square.
        const double hw = w_ / 2.0, hh = h_ / 2.0, size = 2 * std::max(w_, h_) + 200;
        constexpr double kThick = 8, kTall = 6;
        Json colour = Colour(0.3, 0.28, 0.26);
        Json ground = BoxMesh("OuterGroundMesh", Vec(size, 1, size), Colour(0.23, 0.24, 0.22));
        ground["behaviours"][0]["materials"][0]["_Grid"] = 4;
        // Its top is at -0.53 + 0.5 = -0.03, a little below the floor's top at 0, so the two
        // surfaces don't coincide under the level.
        Json children = Json::array({{{"name", "OuterGround"}, {"position", Vec(0, -0.53, 0)}, {"children", Json::array({ground})}}});
        auto block = [&](const std::string& n, double x, double z, double sx, double sz) {
            children.push_back({{"name", n}, {"position", Vec(x, kTall / 2, z)}, {"children", Json::array({BoxMesh(n + "Mesh", Vec(sx, kTall, sz), colour)})}});
        };
        // The north and south blocks are longer by one thickness at each end and so fill the
        // corners: on a map 20 wide they are 20 + 16 = 36 m long. The east and west blocks then
        // need just the map's height. All four are meshes without colliders.
        block("OuterBlockNorth", 0, hh + kThick / 2, w_ + 2 * kThick, kThick);
        block("OuterBlockSouth", 0, -hh - kThick / 2, w_ + 2 * kThick, kThick);
        block("OuterBlockEast", hw + kThick / 2, 0, kThick, h_);
        block("OuterBlockWest", -hw - kThick / 2, 0, kThick, h_);
        return {{"name", "Outskirts"}, {"children", children}};
    }

    const std::string& source_;
    std::string file_;
    const LevelOptions& options_;
    std::vector<std::string> map_;
    // Both line numbers count from 1 in the source. The sizes are in tiles and stay 0 until
    // ReadMap has run.
    int mapLine_ = 0, entitiesLine_ = 0, w_ = 0, h_ = 0;
    std::string entitiesText_;
    std::map<char, std::vector<std::pair<int, int>>> marks_;
    std::set<char> usedMarks_;
    std::map<char, std::pair<int, int>> spawns_;
    std::vector<std::pair<int, int>> endTiles_;
    std::vector<Door> doors_;
    std::vector<TileRect> walls_, cover_;
    PosJson doc_;
    std::map<std::string, Named> names_;        // what objectives and links may name
    std::map<std::string, std::string> pointers_;  // an entity's place in the entity list
    std::map<std::string, size_t> objectiveAt_;    // an objective's name to its index
    std::map<std::string, std::vector<Json>> under_;  // entities that wait for an objective
    // Run by ReadEntities after the last entity. Each one captures this, so the Compiler must not
    // be moved or copied while they wait.
    std::vector<std::function<void()>> links_;
    std::vector<std::string> objectiveNames_;
    std::map<std::string, std::string> guards_;  // a camera's name to what it reveals
    // Filled by the links through SetOverride and read by Finish.
    std::map<std::string, Json> lateOverrides_;
    std::set<std::string> hidden_;
    std::set<std::string> reserved_;            // route objects' names
    // Scene objects ready for Emit, except that entities_ still lack what the links add.
    std::vector<Json> entities_, routes_, botRoute_, objectives_;
};

}  // namespace

// Each call has a Compiler of its own, so levels share no state. The arguments outlive the whole
// expression, which keeps the references inside it valid during Run. Faults in the source come
// back in the result and are not thrown.
CompiledLevel CompileLevel(const std::string& source, const std::string& fileName, const LevelOptions& options) {
    return Compiler(source, fileName, options).Run();
}

}  // namespace rescate::levels
