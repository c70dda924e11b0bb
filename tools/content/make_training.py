#!/usr/bin/env python3
"""Writes the Training level and the pieces it is made of: barrels (explosive and not), a crate,
a practice target, a hostage, a security camera with its view cone, the objectives panel and
banners, the game-over and level-complete screens, and the scene "Training".
Run from anywhere; it overwrites the files it owns."""
import json
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")


def write(rel, doc):
    path = os.path.join(ROOT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")


def mesh(name, shape, colour, pos=(0, 0, 0), scale=(1, 1, 1), rot=None, emission=None, transparent=False):
    mat = {"_Color": list(colour)}
    if emission:
        mat["_EmissionColor"] = list(emission)
    if transparent:
        mat["shader"] = "Transparent"
    o = {"name": name, "position": list(pos), "scale": list(scale),
         "behaviours": [{"type": "MeshRenderer", "mesh": shape, "materials": [mat]}]}
    if rot:
        o["rotation"] = list(rot)
    return o


# --- props ------------------------------------------------------------------------------------

def barrel(name, colour, explosive):
    actor = {"type": "PrDestroyableActor", "Health": 30, "RadialDamage": explosive, "DamageRadius": 2.2, "Damage": 60,
             "DestroyFX": "@templates/projectiles/Explosion.json" if explosive else "@templates/projectiles/BulletImpact.json",
             "DestroyFXOffset": [0, 0.5, 0]}
    return {"name": name, "tag": "Destroyable", "layer": "Wall",
            "behaviours": [{"type": "CapsuleCollider", "radius": 0.4, "height": 1.1, "center": [0, 0.55, 0]}, actor],
            "children": [mesh("Body", "cylinder", colour, (0, 0.55, 0), (0.8, 0.55, 0.8)),
                         mesh("Rim", "cylinder", [c * 0.6 for c in colour[:3]] + [1], (0, 1.08, 0), (0.82, 0.04, 0.82))]
                        + ([mesh("Mark", "box", [1, 0.85, 0.1, 1], (0, 0.6, 0.41), (0.35, 0.35, 0.02),
                                 emission=[0.6, 0.4, 0, 1])] if explosive else [])}


write("templates/props/ExplosiveBarrel.json", barrel("ExplosiveBarrel", [0.75, 0.12, 0.08, 1], True))
write("templates/props/Barrel.json", barrel("Barrel", [0.25, 0.35, 0.5, 1], False))
write("templates/props/Crate.json", {
    "name": "Crate", "tag": "Destroyable", "layer": "Wall",
    "behaviours": [{"type": "BoxCollider", "size": [1.1, 1.1, 1.1], "center": [0, 0.55, 0]},
                   {"type": "PrDestroyableActor", "Health": 40, "RadialDamage": False,
                    "DestroyFX": "@templates/projectiles/BulletImpact.json", "DestroyFXOffset": [0, 0.5, 0]}],
    "children": [mesh("Body", "box", [0.6, 0.42, 0.2, 1], (0, 0.55, 0), (1.1, 1.1, 1.1)),
                 mesh("Band", "box", [0.35, 0.24, 0.1, 1], (0, 0.55, 0), (1.14, 0.15, 1.14))]})
write("templates/props/PracticeTarget.json", {
    "name": "PracticeTarget", "tag": "Destroyable", "layer": "Wall",
    "behaviours": [{"type": "BoxCollider", "size": [1.0, 1.8, 0.3], "center": [0, 0.9, 0]},
                   {"type": "PrDestroyableActor", "Health": 75, "RadialDamage": False, "ShowHealthBar": True,
                    "HealthBar": "PracticeTarget/BarRoot/Bar", "DestroyFX": "@templates/projectiles/BulletImpact.json",
                    "DestroyFXOffset": [0, 1, 0]}],
    "children": [mesh("Post", "box", [0.35, 0.3, 0.25, 1], (0, 0.5, 0), (0.15, 1.0, 0.15)),
                 mesh("Board", "box", [0.9, 0.88, 0.8, 1], (0, 1.3, 0), (1.0, 1.0, 0.1)),
                 mesh("Ring", "cylinder", [0.85, 0.1, 0.1, 1], (0, 1.3, -0.06), (0.6, 0.01, 0.6), rot=(90, 0, 0)),
                 mesh("Bull", "cylinder", [0.95, 0.95, 0.95, 1], (0, 1.3, -0.07), (0.25, 0.01, 0.25), rot=(90, 0, 0)),
                 {"name": "BarRoot", "position": [-0.5, 2.0, 0],
                  "children": [{"name": "Bar", "children": [mesh("Fill", "box", [0.2, 0.9, 0.3, 1], (0.5, 0, 0), (1, 0.12, 0.05),
                                                                   emission=[0.1, 0.5, 0.1, 1])]}]}]})

# A hostage: a pickup named "Rehen..." on its knees that turns to face the player.
write("templates/props/Hostage.json", {
    "name": "RehenHostage", "layer": "Trigger",
    "behaviours": [{"type": "BoxCollider", "size": [1.6, 2, 1.6], "center": [0, 1, 0], "isTrigger": True},
                   {"type": "PrPickupObject", "itemName": "Free hostage", "MeshSelector": "RehenHostage/Ring:MeshRenderer"},
                   {"type": "Rehenes"}],
    "children": [mesh("Legs", "box", [0.3, 0.3, 0.45, 1], (0, 0.25, 0), (0.45, 0.5, 0.6)),
                 mesh("Body", "box", [0.85, 0.75, 0.55, 1], (0, 0.8, 0), (0.5, 0.6, 0.3)),
                 mesh("Head", "sphere", [0.9, 0.72, 0.58, 1], (0, 1.28, 0), (0.3, 0.3, 0.3)),
                 mesh("Rope", "box", [0.6, 0.5, 0.3, 1], (0, 0.75, -0.17), (0.4, 0.08, 0.06)),
                 mesh("Ring", "cylinder", [1, 0.85, 0.2, 0.5], (0, 0.03, 0), (1.5, 0.02, 1.5), transparent=True)]})

# A camera on a pole sweeping its cone over the floor; switched off its lens goes dark.
write("templates/props/SecurityCamera.json", {
    "name": "SecurityCamera",
    "behaviours": [{"type": "SecurityCameraDeactivation", "SecCamera": "SecurityCamera/Head"}],
    "children": [mesh("Pole", "cylinder", [0.3, 0.3, 0.32, 1], (0, 1.5, 0), (0.15, 1.5, 0.15)),
                 {"name": "Head", "position": [0, 3.0, 0],
                  "behaviours": [{"type": "Rotator", "degreesPerSecond": [0, 30, 0]}],
                  "children": [mesh("Box", "box", [0.85, 0.85, 0.8, 1], (0, 0, 0.2), (0.35, 0.3, 0.6)),
                               mesh("Lens", "sphere", [0.1, 0.1, 0.1, 1], (0, 0, 0.52), (0.18, 0.18, 0.1),
                                    emission=[1, 0.1, 0.05, 1]),
                               mesh("Cone", "cylinder", [1, 0.2, 0.1, 0.22], (0, -1.5, 3.2), (3.2, 0.01, 6.0),
                                    transparent=True)]}]})

# --- the objectives panel, banners and level screens ------------------------------------------

def rect(amin, amax, pivot, pos, size):
    return {"type": "RectTransform", "anchorMin": amin, "anchorMax": amax, "pivot": pivot,
            "anchoredPosition": pos, "sizeDelta": size}


def text(name, content, size, box, colour=(1, 1, 1, 1), bold=False, align="MiddleCenter"):
    t = {"type": "Text", "text": content, "fontSize": size, "alignment": align, "color": list(colour)}
    if bold:
        t["fontStyle"] = "Bold"
    return {"name": name, "behaviours": [box, t]}


def panel(name, box, colour, children):
    return {"name": name, "behaviours": [box, {"type": "Image", "color": list(colour)}], "children": children}


def canvas(name, order, children, extra=()):
    return {"name": name,
            "behaviours": [{"type": "Canvas", "referenceResolution": [1280, 720], "matchWidthOrHeight": 0.5,
                            "sortOrder": order}] + list(extra),
            "children": children}


FULL = rect([0, 0], [1, 1], [0.5, 0.5], [0, 0], [0, 0])
write("templates/ui/ObjectivesHUD.json", canvas("ObjectivesPanel", 20, [
    panel("WeaponBackground", rect([0.5, 1], [0.5, 1], [0.5, 1], [0, -12], [620, 86]), [0.03, 0.05, 0.08, 0.78], [
        text("MissionTitle", "", 24, rect([0, 1], [1, 1], [0.5, 1], [0, -6], [-24, 32]), (1, 0.78, 0.25, 1), True),
        text("MissionDescription", "", 18, rect([0, 0], [1, 0], [0.5, 0], [0, 8], [-24, 40]))]),
    panel("TimerBlackBox", rect([0.5, 1], [0.5, 1], [0.5, 1], [0, -104], [130, 40]), [0, 0, 0, 0.85], [
        text("Timer", "00:00", 24, FULL, (1, 1, 1, 1), True)])]))
write("templates/ui/ObjectiveCompleteHUD.json", canvas("ObjectiveComplete", 21, [
    panel("Banner", rect([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [0, 140], [520, 70]), [0.05, 0.35, 0.12, 0.85], [
        text("Text", "OBJECTIVE COMPLETE", 30, FULL, (1, 1, 1, 1), True)])]))
write("templates/ui/AllObjectivesClear.json", canvas("AllObjectivesClear", 21, [
    panel("Banner", rect([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [0, 140], [640, 70]), [0.05, 0.3, 0.45, 0.85], [
        text("Text", "ALL OBJECTIVES CLEAR - HEAD FOR THE EXIT", 26, FULL, (1, 1, 1, 1), True)])],
    [{"type": "PrDestroyTimer", "DestroyTime": 5}]))


def button(name, label, target, method, y, colour=(0.95, 0.7, 0.2, 1)):
    return {"name": name,
            "behaviours": [rect([0.5, 1], [0.5, 1], [0.5, 1], [0, y], [300, 52]), {"type": "Image", "color": list(colour)},
                           {"type": "Button", "onClick": [{"target": target, "method": method}]}],
            "children": [text("Label", label, 24, FULL, (0.08, 0.08, 0.1, 1), True)]}


def screen(name, title, colour, subtitle, buttons, extra=()):
    box_h = 150 + 64 * len(buttons)
    rows = [button(n, l, name if m in ("NextLevel", "Restart", "MainMenu") else name, m, -130 - 64 * i, c)
            for i, (n, l, m, c) in enumerate(buttons)]
    return canvas(name, 60, [
        panel("Panel", FULL, [0.02, 0.03, 0.05, 0.7], [
            panel("Box", rect([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [0, 0], [440, box_h]), [0.1, 0.12, 0.16, 1],
                  [text("Title", title, 40, rect([0, 1], [1, 1], [0.5, 1], [0, -20], [0, 56]), colour, True),
                   text("Subtitle", subtitle, 18, rect([0, 1], [1, 1], [0.5, 1], [0, -76], [-30, 40]), (0.85, 0.85, 0.85, 1))]
                  + rows)])],
        [{"type": "PrLevelScreen"}, {"type": "LoadCharacter"}] + list(extra))


YELLOW, GREEN, GREY = (0.95, 0.7, 0.2, 1), (0.35, 0.85, 0.4, 1), (0.7, 0.72, 0.75, 1)
write("templates/ui/LevelComplete.json", screen("LevelComplete", "LEVEL COMPLETE", GREEN, "Well done, soldier.", [
    ("Reward", "Collect reward", "addexperiencie", GREEN),
    ("Next", "Next level", "NextLevel", YELLOW),
    ("Restart", "Play again", "Restart", GREY),
    ("MainMenu", "Main menu", "MainMenu", GREY)]))
write("templates/ui/GameOver.json", screen("GameOver", "GAME OVER", (0.95, 0.3, 0.25, 1), "You were taken down.", [
    ("Restart", "Restart", "Restart", YELLOW),
    ("MainMenu", "Main menu", "MainMenu", GREY)],
    # A defeat is where the level's interstitial advert shows.
    [{"type": "BuscaIterestitial"}]))

# --- the scene --------------------------------------------------------------------------------

objects = []


def box(name, pos, size, colour, layer="Wall"):
    objects.append({"name": name, "layer": layer, "position": list(pos),
                    "behaviours": [{"type": "BoxCollider", "size": list(size)}],
                    "children": [mesh(name + "Mesh", "box", colour, scale=size)]})


def inst(name, template, pos, rot=None, overrides=None):
    o = {"name": name, "template": f"@templates/{template}.json", "position": list(pos)}
    if rot:
        o["rotation"] = list(rot)
    if overrides:
        o["overrides"] = overrides
    return o


def zone(name, pos, size, colour):
    return {"name": name, "layer": "Trigger", "position": list(pos),
            "behaviours": [{"type": "BoxCollider", "size": list(size), "center": [0, 1, 0], "isTrigger": True},
                           {"type": "PrReachTarget"}],
            "children": [mesh("Pad", "cylinder", colour, (0, 0.03, 0), (size[0], 0.02, size[2]), transparent=True,
                              emission=[c * 0.5 for c in colour[:3]] + [1])]}


W, L = 40, 84                 # floor: x -20..20, z -36..48
WALL = [0.36, 0.33, 0.3, 1]
box("Floor", (0, -0.5, 6), (W, 1, L), [0.47, 0.46, 0.42, 1], "Level")
box("WallNorth", (0, 1.5, 6 + L / 2 + 0.5), (W + 2, 3, 1), WALL)
box("WallSouth", (0, 1.5, 6 - L / 2 - 0.5), (W + 2, 3, 1), WALL)
box("WallEast", (W / 2 + 0.5, 1.5, 6), (1, 3, L), WALL)
box("WallWest", (-W / 2 - 0.5, 1.5, 6), (1, 3, L), WALL)
# The wall of the locked door, across the level; the door fills the gap in its middle.
box("DoorWallWest", (-11.25, 1.5, 16), (17.5, 3, 0.6), [0.42, 0.4, 0.38, 1])
box("DoorWallEast", (11.25, 1.5, 16), (17.5, 3, 0.6), [0.42, 0.4, 0.38, 1])
objects.append(inst("Door", "props/SlidingDoor", (0, 0, 16), (0, 90, 0), {":PrDoorManager": {"IsActive": False}}))
objects.append(inst("Console", "props/WallConsole", (3.6, 0, 15.55), (0, 180, 0),
                    {":PrUsableDevice": {"AffectedTarget": "Door", "KeyType": "Blue"}}))
objects.append({"name": "Sun", "rotation": [50, -30, 0], "behaviours": [{"type": "Light", "fields": {"type": "Directional", "intensity": 1.1}}]})
# Decor that breaks when shot, away from the bot's way.
objects.append(inst("CrateA", "props/Crate", (-16, 0, -30)))
objects.append(inst("CrateB", "props/Crate", (-16, 0, -28.6)))
objects.append(inst("BarrelA", "props/Barrel", (16, 0, -30)))
objects.append(inst("BarrelB", "props/Barrel", (-16, 0, 40)))
objects.append(inst("SecurityCamera", "props/SecurityCamera", (9, 0, 30), (0, -90, 0),
                    {":SecurityCameraDeactivation": {"ObjectToShow": "Game/Camera/Bomb"}}))

# The objectives, in the order a new player meets them; what each watches lies under it.
objectives = []


def objective(name, kind, title, description, fields, children=()):
    o = {"type": "PrObjective", "ObjectiveType": kind, "missionTitle": title, "missionDescription": description}
    o.update(fields)
    objectives.append({"name": name, "behaviours": [o], "children": list(children)})


objective("Move", "Reach", "MOVE", "Walk to the green circle (WASD or the left stick)",
          {"reachTarget": "Game/Move/Marker", "missionCompleteText": "GOOD MOVES"},
          [zone("Marker", (0, 0, -22), (3, 2, 3), [0.2, 0.9, 0.3, 0.5])])
objective("Aim", "Destroy", "AIM AND FIRE",
          "Aim with the mouse, hold the left button. R reloads: press R again in the green zone to reload fast",
          {"detroyableTargets": [f"Game/Aim/Target{i}:PrDestroyableActor" for i in range(3)]},
          [inst(f"Target{i}", "props/PracticeTarget", (x, 0, -10), (0, 180, 0)) for i, x in enumerate((-5, 0, 5))])
supplies = [("Ammo", "pickups/AmmoPickup", (-8, 0, -2)), ("Grenades", "pickups/GrenadePickup", (-4, 0, 0)),
            ("HealthPack", "pickups/HealthPickup", (4, 0, 0)), ("Shotgun", "pickups/ShotgunPickup", (8, 0, -2)),
            ("BlueKey", "pickups/KeyBlue", (0, 0, 2))]
objective("Supplies", "Collect", "SUPPLIES", "Stand in each ring and press E: ammo, grenades, health, a shotgun and the blue key",
          {"pickupableObjects": [f"Game/Supplies/{n}:PrPickupObject" for n, _, _ in supplies]},
          [inst(n, t, p) for n, t, p in supplies])
objective("Grenade", "Destroy", "GRENADE", "Throw a grenade (Q) at the red barrels - they set each other off",
          {"detroyableTargets": [f"Game/Grenade/Barrel{i}:PrDestroyableActor" for i in range(5)],
           "missionCompleteText": "CHAIN REACTION!"},
          [inst(f"Barrel{i}", "props/ExplosiveBarrel", (-3 + 1.5 * i, 0, 9)) for i in range(5)])
objective("Door", "Reach", "LOCKED DOOR", "Use the console beside the door (E) with the blue key, then go through",
          {"reachTarget": "Game/Door/Beyond"}, [zone("Beyond", (0, 0, 20), (4, 2, 3), [0.2, 0.6, 1, 0.4])])
objective("Hostage", "Collect", "HOSTAGE", "Free the hostage: stand beside them and press E",
          {"pickupableObjects": ["Game/Hostage/RehenAna:PrPickupObject"], "missionCompleteText": "HOSTAGE FREED"},
          [inst("RehenAna", "props/Hostage", (-9, 0, 26))])
objective("Camera", "Destroy", "SECURITY CAMERA", "Switch the camera off at its console (E), then shoot what it was guarding",
          {"detroyableTargets": ["Game/Camera/Bomb:PrDestroyableActor"]},
          [inst("CameraConsole", "props/WallConsole", (6, 0, 27), (0, 180, 0),
                {":PrUsableDevice": {"AffectedTarget": "SecurityCamera", "MessageToSend": "DeactivateCamera"}}),
           {"name": "Bomb", "template": "@templates/props/ExplosiveBarrel.json", "position": [10, 0, 33], "active": False,
            "overrides": {":PrDestroyableActor": {"Health": 20, "DamageRadius": 1.5}}}])
patrol = ["Game/Patrol/Route/WP0", "Game/Patrol/Route/WP1"]
objective("Patrol", "Kill", "PATROL", "Two guards patrol the yard. Take them down",
          {"enemies": ["Game/Patrol/Guard0:PrEnemyAI", "Game/Patrol/Guard1:PrEnemyAI"]},
          [{"name": "Route", "behaviours": [{"type": "PrWaypointsRoute", "timeToWait": 1, "waypoints": patrol}],
            "children": [{"name": "WP0", "position": [-12, 0, 38]}, {"name": "WP1", "position": [12, 0, 38]}]},
           inst("Guard0", "enemies/EnemySoldier", (-12, 0, 38), overrides={
               ":PrEnemyAI": {"waypointRoute": "Game/Patrol/Route:PrWaypointsRoute", "waypointPingPong": True,
                              "Health": 30}}),
           inst("Guard1", "enemies/EnemySoldier", (12, 0, 38), overrides={
               ":PrEnemyAI": {"waypointRoute": "Game/Patrol/Route:PrWaypointsRoute", "waypointPingPong": True,
                              "Health": 30}})])
objective("Hold", "Wait", "HOLD THE ZONE", "Stay inside the blue circle until the timer runs out",
          {"resistZone": "Game/Hold/Zone", "timeLimit": 8}, [zone("Zone", (0, 0, 34), (4, 2, 4), [0.2, 0.5, 1, 0.45])])

# Facing north; the follow camera takes its heading from the character's at the start.
spawns = [{"name": f"Spawn{i}", "layer": "Trigger", "position": [-3 + 2 * i, 0, -31], "rotation": [0, 180, 0],
           "behaviours": [{"type": "BoxCollider", "size": [1.5, 2, 1.5], "center": [0, 1, 0], "isTrigger": True},
                          {"type": "PrSpawnPoint"}], "children": [{"name": "Marker"}]} for i in range(4)]
game = {"name": "Game",
        "behaviours": [
            {"type": "PrGameSetup", "mode": "SinglePlayer", "actualPlayerCount": 1,
             "playersPrefabs": ["@templates/characters/Soldier.json"] * 4,
             "playersSpawnPos": [f"Spawns/Spawn{i}" for i in range(4)],
             "playersSettings": "settings/PlayerSettings.json", "playerSettings": "settings/PlayerSettings.json",
             "levelSettings": "settings/LevelSettings.json", "weaponList": "settings/WeaponList.json",
             "LevelCompleteUI": "@templates/ui/LevelComplete.json", "GameOverUI": "@templates/ui/GameOver.json"},
            {"type": "PrObjectivesManager", "Objectives": [f"Game/{o['name']}:PrObjective" for o in objectives],
             "objectivesHUD": "@templates/ui/ObjectivesHUD.json", "objectiveCompleteHUD": "@templates/ui/ObjectiveCompleteHUD.json",
             "missionCompleteCanvas": "@templates/ui/AllObjectivesClear.json"}],
        "children": objectives + [
            {"name": "EndZone", "layer": "Trigger", "position": [0, 1, 44],
             "behaviours": [{"type": "BoxCollider", "size": [4, 2, 3], "isTrigger": True}, {"type": "PrEndLevelZone"}],
             "children": [mesh("Pad", "box", [0.2, 0.8, 0.3, 1], (0, -0.97, 0), (4, 0.04, 3), emission=[0.05, 0.35, 0.1, 1])]}]}
objects = [game, {"name": "Spawns", "children": spawns}] + objects
# After the objectives the autopilot heads for the exit.
objects.append({"name": "BotRoute", "children": [{"name": "End", "position": [0, 0, 44]}]})
objects.append({"name": "PauseMenu", "template": "@templates/ui/PauseMenu.json"})
objects.append({"name": "Interestitial", "behaviours": [{"type": "adCargaInterestitial"}]})
write("scenes/Training.json", {"objects": objects})

build = json.load(open(os.path.join(ROOT, "build.json")))
if "Training" not in build["scenes"]:
    build["scenes"].append("Training")
    with open(os.path.join(ROOT, "build.json"), "w") as f:
        json.dump(build, f)
