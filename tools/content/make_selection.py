#!/usr/bin/env python3
"""Writes the selection screen's content: the extra weapons, the playable characters (soldier
variants), the 13 masks and the scene "1_DemoScene_CharacterSelectionSinglePlayer".
Run from the repository root; it overwrites the files it owns."""
import json
import math
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")


def write(rel, doc, indent=1):
    path = os.path.join(ROOT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(doc, f, indent=indent)
        f.write("\n")


# --- weapons appended to the list (numbers 5 to 9) -------------------------------------------

EXTRA_WEAPONS = [
    ("SMG", "Rifle", {"price": 400, "BulletDamage": 12, "Bullets": 40, "Clips": 5, "ReloadTime": 1.2, "FireRate": 0.06},
     {"Body": [0.2, 0.22, 0.3, 1]}),
    # Made from the pistol, which every soldier owns from the start; this one is bought.
    ("Magnum", "Pistol", {"price": 350, "comprada": False, "BulletDamage": 35, "Bullets": 6, "Clips": 6, "ReloadTime": 1.4, "FireRate": 0.45},
     {"Slide": [0.7, 0.7, 0.72, 1]}),
    ("AutoShotgun", "Shotgun", {"price": 800, "BulletsPerShoot": 6, "BulletDamage": 10, "Bullets": 48, "Clips": 3,
                                "ReloadTime": 2.4}, {"Barrel": [0.3, 0.15, 0.1, 1]}),
    ("Sniper", "Rifle", {"price": 1200, "BulletDamage": 70, "Bullets": 5, "Clips": 6, "ReloadTime": 2.2, "FireRate": 0.9},
     {"Body": [0.25, 0.3, 0.2, 1]}),
    ("Carbine", "Rifle", {"price": 600, "BulletDamage": 18, "Bullets": 30, "Clips": 4, "ReloadTime": 1.3, "FireRate": 0.12},
     {"Body": [0.32, 0.3, 0.26, 1]}),
]

for name, base, fields, colours in EXTRA_WEAPONS:
    overrides = {":PrWeapon": dict(WeaponName=name, **fields)}
    for part, colour in colours.items():
        overrides[part + ":MeshRenderer"] = {"materials": [{"_Color": colour}]}
    write(f"templates/weapons/{name}.json", {"name": name, "template": f"@templates/weapons/{base}.json", "overrides": overrides})

weapon_list = json.load(open(os.path.join(ROOT, "settings/WeaponList.json")))
for name, *_ in EXTRA_WEAPONS:
    ref = f"@templates/weapons/{name}.json"
    if ref not in weapon_list["weapons"]:
        weapon_list["weapons"].append(ref)
write("settings/WeaponList.json", weapon_list, 2)

# --- characters: variants of the soldier ------------------------------------------------------

BONES = "Root/Hips/Spine_01/Spine_02/Spine_03"
UNIFORM = ["Root/Hips/HipsMesh", "Root/Hips/Spine_01/WaistMesh", "Root/Hips/Spine_01/Spine_02/BellyMesh", BONES + "/ChestMesh"]
SLEEVES = [BONES + "/LeftArm/LeftArmMesh", BONES + "/LeftArm/LeftForeArm/LeftForeArmMesh",
           BONES + "/RightArm/RightArmMesh", BONES + "/RightArm/RightForeArm/RightForeArmMesh"]
LEGS = ["Root/Hips/LeftUpLeg/LeftUpLegMesh", "Root/Hips/LeftUpLeg/LeftLeg/LeftLegMesh",
        "Root/Hips/RightUpLeg/RightUpLegMesh", "Root/Hips/RightUpLeg/RightLeg/RightLegMesh"]
HELMET = [BONES + "/Neck/Head/Helmet"]

# name, health, run speed, stamina, stamina pause, weapons, uniform, sleeves, legs, helmet
CHARACTERS = [
    ("Scout", 80, 5.5, 1.4, 0.3, ["Pistol", "SMG"], [0.62, 0.55, 0.38, 1], [0.55, 0.48, 0.32, 1], [0.4, 0.36, 0.26, 1], [0.5, 0.44, 0.3, 1]),
    ("Medic", 120, 4.5, 1.2, 0.4, ["Pistol", "Shotgun"], [0.9, 0.9, 0.88, 1], [0.85, 0.2, 0.2, 1], [0.35, 0.38, 0.42, 1], [0.92, 0.92, 0.9, 1]),
    ("Heavy", 180, 3.6, 0.8, 0.8, ["Rifle", "RocketLauncher"], [0.22, 0.23, 0.25, 1], [0.3, 0.3, 0.32, 1], [0.18, 0.18, 0.2, 1], [0.12, 0.12, 0.13, 1]),
    ("Ranger", 110, 4.8, 1.0, 0.5, ["Carbine", "Magnum"], [0.18, 0.35, 0.2, 1], [0.22, 0.4, 0.24, 1], [0.3, 0.25, 0.18, 1], [0.16, 0.3, 0.18, 1]),
    ("Commando", 150, 5.0, 1.3, 0.4, ["Sniper", "AutoShotgun"], [0.14, 0.18, 0.32, 1], [0.1, 0.12, 0.2, 1], [0.08, 0.09, 0.12, 1], [0.05, 0.05, 0.06, 1]),
]

characters = ["@templates/characters/Soldier.json"]
for k, (name, health, speed, stamina, pause, weapons, uniform, sleeves, legs, helmet) in enumerate(CHARACTERS, start=1):
    overrides = {
        ":PrTopDownCharInventory": {
            "characterName": name, "Health": health, "Stamina": stamina, "StaminaRecoverLimit": pause,
            # What the pedestal shows as the experience this character needs.
            "price": k * 1000,
            "InitialWeapons": [f"@templates/weapons/{w}.json" for w in weapons],
        },
        ":PrTopDownCharController": {"PlayerRunSpeed": speed},
    }
    for parts, colour in ((UNIFORM, uniform), (SLEEVES, sleeves), (LEGS, legs), (HELMET, helmet)):
        for p in parts:
            overrides[p + ":MeshRenderer"] = {"materials": [{"_Color": colour}]}
    write(f"templates/characters/Soldier{name}.json",
          {"name": "Soldier" + name, "template": "@templates/characters/Soldier.json", "overrides": overrides})
    characters.append(f"@templates/characters/Soldier{name}.json")

# Only the characters' line changes; the rest of the record keeps its hand layout.
settings_path = os.path.join(ROOT, "settings/PlayerSettings.json")
lines = open(settings_path).read().splitlines(keepends=True)
lines = [f'  "availableCharacters": {json.dumps(characters)},\n' if l.lstrip().startswith('"availableCharacters"') else l for l in lines]
open(settings_path, "w").write("".join(lines))

# --- masks: small models worn over the head (metres, head origin, z forward) ------------------


def part(name, mesh, pos, scale, colour, rot=None):
    o = {"name": name, "position": pos, "scale": scale,
         "behaviours": [{"type": "MeshRenderer", "mesh": mesh, "materials": [{"_Color": colour}]}]}
    if rot:
        o["rotation"] = rot
    return o


def eyes(colour, y=0.13, z=0.115, size=0.045):
    return [part("EyeL", "sphere", [-0.05, y, z], [size, size * 0.8, size * 0.5], colour),
            part("EyeR", "sphere", [0.05, y, z], [size, size * 0.8, size * 0.5], colour)]


BLACK, WHITE = [0.05, 0.05, 0.05, 1], [0.95, 0.95, 0.95, 1]
MASKS = [
    ("Skull", [part("Face", "sphere", [0, 0.11, 0], [0.27, 0.28, 0.27], [0.92, 0.9, 0.82, 1])] + eyes(BLACK, size=0.06)
     + [part("Teeth", "box", [0, 0.05, 0.11], [0.1, 0.03, 0.03], WHITE)]),
    ("Luchador", [part("Face", "sphere", [0, 0.11, 0], [0.27, 0.28, 0.27], [0.85, 0.1, 0.15, 1])] + eyes([1, 0.85, 0.1, 1], size=0.07)
     + [part("Stripe", "box", [0, 0.2, 0.06], [0.04, 0.1, 0.16], [1, 0.85, 0.1, 1])]),
    ("Robot", [part("Face", "box", [0, 0.11, 0], [0.26, 0.26, 0.26], [0.6, 0.63, 0.68, 1]),
               part("Visor", "box", [0, 0.13, 0.13], [0.2, 0.05, 0.02], [0.2, 0.9, 1, 1]),
               part("Antenna", "cylinder", [0, 0.28, 0], [0.015, 0.05, 0.015], [0.4, 0.4, 0.45, 1]),
               part("Tip", "sphere", [0, 0.34, 0], [0.04, 0.04, 0.04], [1, 0.2, 0.2, 1])]),
    ("Pumpkin", [part("Face", "sphere", [0, 0.11, 0], [0.3, 0.26, 0.3], [0.95, 0.5, 0.08, 1]),
                 part("Stem", "cylinder", [0, 0.26, 0], [0.03, 0.03, 0.03], [0.25, 0.4, 0.1, 1])] + eyes([0.2, 0.08, 0, 1], size=0.05)),
    ("Ninja", [part("Hood", "sphere", [0, 0.11, 0], [0.27, 0.28, 0.27], [0.08, 0.08, 0.1, 1]),
               part("Slit", "box", [0, 0.13, 0.12], [0.16, 0.035, 0.02], [0.85, 0.65, 0.5, 1])] + eyes(BLACK, size=0.025)),
    ("Diver", [part("Helmet", "sphere", [0, 0.11, 0], [0.3, 0.3, 0.3], [0.75, 0.55, 0.2, 1]),
               part("Glass", "cylinder", [0, 0.12, 0.14], [0.14, 0.01, 0.14], [0.5, 0.8, 0.9, 1], [90, 0, 0])]),
    ("Frog", [part("Face", "sphere", [0, 0.1, 0], [0.28, 0.24, 0.28], [0.3, 0.75, 0.25, 1]),
              part("EyeBallL", "sphere", [-0.07, 0.22, 0.06], [0.08, 0.08, 0.08], WHITE),
              part("EyeBallR", "sphere", [0.07, 0.22, 0.06], [0.08, 0.08, 0.08], WHITE)]
     + eyes(BLACK, y=0.22, z=0.1, size=0.035)),
    ("Devil", [part("Face", "sphere", [0, 0.11, 0], [0.27, 0.28, 0.27], [0.7, 0.05, 0.05, 1]),
               part("HornL", "cone", [-0.08, 0.26, 0], [0.05, 0.1, 0.05], [0.15, 0.1, 0.1, 1], [0, 0, 20]),
               part("HornR", "cone", [0.08, 0.26, 0], [0.05, 0.1, 0.05], [0.15, 0.1, 0.1, 1], [0, 0, -20])]
     + eyes([1, 0.9, 0.2, 1], size=0.04)),
    ("Panda", [part("Face", "sphere", [0, 0.11, 0], [0.28, 0.27, 0.27], WHITE),
               part("EarL", "sphere", [-0.11, 0.24, 0], [0.08, 0.08, 0.05], BLACK),
               part("EarR", "sphere", [0.11, 0.24, 0], [0.08, 0.08, 0.05], BLACK)] + eyes(BLACK, size=0.07)),
    ("Knight", [part("Helm", "cylinder", [0, 0.12, 0], [0.27, 0.15, 0.27], [0.62, 0.64, 0.68, 1]),
                part("Slot", "box", [0, 0.14, 0.135], [0.18, 0.025, 0.02], BLACK),
                part("Plume", "box", [0, 0.3, -0.02], [0.03, 0.08, 0.18], [0.8, 0.1, 0.1, 1])]),
    ("Alien", [part("Head", "sphere", [0, 0.13, 0], [0.26, 0.33, 0.26], [0.55, 0.85, 0.6, 1])]
     + eyes(BLACK, y=0.14, z=0.1, size=0.08)),
    ("Gas", [part("Hood", "sphere", [0, 0.11, 0], [0.27, 0.28, 0.27], [0.3, 0.33, 0.28, 1]),
             part("Filter", "cylinder", [0, 0.05, 0.14], [0.08, 0.04, 0.08], [0.15, 0.15, 0.15, 1], [90, 0, 0])]
     + eyes([0.6, 0.7, 0.7, 1], size=0.06)),
    ("Tiger", [part("Face", "sphere", [0, 0.11, 0], [0.28, 0.27, 0.27], [0.95, 0.55, 0.1, 1]),
               part("Muzzle", "sphere", [0, 0.06, 0.1], [0.12, 0.08, 0.08], WHITE),
               part("EarL", "cone", [-0.09, 0.25, 0], [0.06, 0.06, 0.04], [0.95, 0.55, 0.1, 1]),
               part("EarR", "cone", [0.09, 0.25, 0], [0.06, 0.06, 0.04], [0.95, 0.55, 0.1, 1])] + eyes(BLACK, size=0.035)),
]
assert len(MASKS) == 13
masks = []
for k, (name, parts) in enumerate(MASKS):
    write(f"templates/masks/Mask{k:02d}.json", {"name": "Mask" + name, "children": parts})
    masks.append(f"@templates/masks/Mask{k:02d}.json")

# --- the scene --------------------------------------------------------------------------------


def rect(amin, amax, pivot, pos, size):
    return {"type": "RectTransform", "anchorMin": amin, "anchorMax": amax, "pivot": pivot, "anchoredPosition": pos, "sizeDelta": size}


def fill():
    return rect([0, 0], [1, 1], [0.5, 0.5], [0, 0], [0, 0])


def text(name, value, size, align="MiddleLeft", colour=(1, 1, 1, 1), r=None, bold=False):
    t = {"type": "Text", "text": value, "fontSize": size, "alignment": align, "color": list(colour)}
    if bold:
        t["fontStyle"] = "Bold"
    return {"name": name, "behaviours": [r or fill(), t]}


def image(name, r, colour, sprite=None, raycast=False, children=None, active=True, extra=None):
    i = {"type": "Image", "color": colour, "raycastTarget": raycast}
    if sprite:
        i["sprite"] = sprite
    o = {"name": name, "behaviours": [r, i] + (extra or [])}
    if children:
        o["children"] = children
    if not active:
        o["active"] = False
    return o


def button(name, label, target, method, r, colour=(0.93, 0.62, 0.16, 1), arg=None, size=24, children=None, tag=None, extra=None):
    action = {"target": target, "method": method}
    if arg is not None:
        action["arg"] = arg
    kids = [text("Label", label, size, "MiddleCenter", (0.08, 0.08, 0.1, 1), bold=True)] if label else []
    o = {"name": name, "behaviours": [r, {"type": "Image", "color": list(colour)}, {"type": "Button", "onClick": [action]}] + (extra or []),
         "children": kids + (children or [])}
    if tag:
        o["tag"] = tag
    return o


TL, TR, BL, BR, C = [0, 1], [1, 1], [0, 0], [1, 0], [0.5, 0.5]
UI = "SelectionUI"
PEDESTAL_X = [-3.44, -1.15, 1.15, 3.44]
CAMERA = [0, 1.5, -4.9]
COLUMN_X = [160, 480, 800, 1120]

objects = [
    {"name": "Main Camera", "tag": "MainCamera", "position": CAMERA, "rotation": [9, 0, 0],
     "behaviours": [{"type": "Camera", "backgroundColor": [0.07, 0.09, 0.12, 1], "fieldOfView": 55}]},
    {"name": "Sun", "rotation": [40, 20, 0], "behaviours": [{"type": "Light", "fields": {"type": "Directional", "intensity": 1.1}}]},
    {"name": "Fill", "position": [0, 2.5, -2.5], "behaviours": [{"type": "Light", "fields": {"type": "Point", "intensity": 1.2, "range": 8}}]},
    {"name": "Floor", "position": [0, -0.05, 1], "scale": [12, 0.1, 6],
     "behaviours": [{"type": "MeshRenderer", "mesh": "box", "materials": [{"_Color": [0.16, 0.18, 0.21, 1]}]}]},
    {"name": "Wall", "position": [0, 2, 3], "scale": [12, 4, 0.1],
     "behaviours": [{"type": "MeshRenderer", "mesh": "box", "materials": [{"_Color": [0.11, 0.13, 0.16, 1]}]}]},
    {"name": "Pedestals", "children": [
        # Turned to face the camera; the base is a child so the character is not scaled with it.
        {"name": f"Pedestal{k + 1}", "position": [x, 0.25, 0],
         "rotation": [0, round(math.degrees(math.atan2(CAMERA[0] - x, CAMERA[2])), 1), 0], "children": [
            {"name": "Base", "position": [0, -0.125, 0], "scale": [0.9, 0.125, 0.9],
             "behaviours": [{"type": "MeshRenderer", "mesh": "cylinder", "materials": [{"_Color": [0.35, 0.37, 0.4, 1]}]}]},
            {"name": "Rim", "position": [0, -0.005, 0], "scale": [0.95, 0.01, 0.95],
             "behaviours": [{"type": "MeshRenderer", "mesh": "cylinder", "materials": [{"_Color": [0.5, 0.38, 0.16, 1]}]}]}]}
        for k, x in enumerate(PEDESTAL_X)]},
    {"name": "Selection", "behaviours": [
        {"type": "LoadCharacter"},
        {"type": "PrPlayerSelection",
         "playersSettings": "settings/PlayerSettings.json", "weaponList": "settings/WeaponList.json",
         "levelSettings": "settings/LevelSettings.json",
         "playerSelectPos": [f"Pedestals/Pedestal{k + 1}" for k in range(4)],
         "playerTexts": [f"{UI}/Stats{k + 1}:Text" for k in range(4)],
         "autoStartPlayer1": True,
         "PrimaryWeapon": f"{UI}/BottomBar/Slot1/Picture:Image", "SecondaryWeapon": f"{UI}/BottomBar/Slot2/Picture:Image",
         "defaultSprite": "",
         "Telon": f"{UI}/Telon", "StartBTN": f"{UI}/BottomBar/Start",
         "experiencia": f"{UI}/Header/Exp:Text", "money1": f"{UI}/Header/MoneyValue:Text",
         "panelArma1": f"{UI}/ShopPrimary", "panelArma2": f"{UI}/ShopSecondary", "notice": f"{UI}/Notice:Text",
         "navegacion": f"{UI}/BottomBar:UiNavigator"}]},
    {"name": "Mascaras", "behaviours": [{"type": "Mascaras", "mascaras": masks, "seleccion": "Selection:PrPlayerSelection"}]},
]

header = {"name": "Header", "behaviours": [rect([0, 1], [1, 1], [0.5, 1], [0, 0], [0, 80])], "children": [
    image("Band", fill(), [0.14, 0.19, 0.25, 1]),
    text("Title", "Choose your soldier", 40, "MiddleLeft", (0.95, 0.7, 0.2, 1), rect([0, 0], [0, 1], [0, 0.5], [40, 0], [520, 0]), bold=True),
    text("MoneyLabel", "Money", 22, "MiddleRight", (0.6, 0.64, 0.7, 1), rect([1, 0], [1, 1], [1, 0.5], [-330, 0], [120, 0])),
    text("MoneyValue", "0", 30, "MiddleLeft", (1, 1, 1, 1), rect([1, 0], [1, 1], [1, 0.5], [-210, 0], [110, 0]), bold=True),
    text("Exp", "EXP 0", 26, "MiddleRight", (1, 1, 1, 1), rect([1, 0], [1, 1], [1, 0.5], [-30, 0], [180, 0]), bold=True),
]}
stats = [text(f"Stats{k + 1}", "", 16, "UpperCenter", (0.62, 0.68, 0.82, 1), rect([0, 0], [0, 0], [0.5, 1], [COLUMN_X[k], 236], [300, 150]))
         for k in range(4)]
curtain = image("Telon", rect([0, 0], [0, 0], [0.5, 0], [COLUMN_X[0], 262], [270, 378]), [0.03, 0.04, 0.06, 0.88], children=[
    text("Lock", "LOCKED", 34, "MiddleCenter", (0.95, 0.7, 0.2, 1), rect([0, 0.5], [1, 0.5], [0.5, 0.5], [0, 30], [0, 60]), bold=True),
    text("Why", "Earn more experience\nin the missions", 18, "MiddleCenter", (0.8, 0.82, 0.86, 1),
         rect([0, 0.5], [1, 0.5], [0.5, 0.5], [0, -30], [0, 60]))])
notice = text("Notice", "", 20, "MiddleCenter", (1, 0.55, 0.4, 1), rect([0, 1], [1, 1], [0.5, 1], [0, -84], [0, 30]))


def weapon_slot(name, label, panel, x):
    return button(name, "", "Selection", "abrirTienda", rect(BL, BL, [0, 0], [x, 12], [150, 64]), (0.2, 0.25, 0.32, 1), arg=panel, children=[
        text("Caption", label, 14, "UpperLeft", (0.7, 0.74, 0.8, 1), rect([0, 1], [1, 1], [0.5, 1], [6, -2], [-12, 20])),
        image("Picture", rect([0, 0], [1, 1], [0.5, 0.5], [0, -6], [-20, -30]), [1, 1, 1, 1], sprite="sprites/weapons/pistol.png")])


# Left and right step the soldier, so the keys and the pad walk the bar's buttons with up and down.
BAR = f"{UI}/BottomBar"
bar_order = ["Prev", "Start", "Next", "Slot1", "Slot2", "Mask", "NoMask", "Back"]
bottom = {"name": "BottomBar", "behaviours": [
    rect([0, 0], [1, 0], [0.5, 0], [0, 0], [0, 88]),
    {"type": "UiNavigator", "firstSelected": f"{BAR}/Start:Button", "order": [f"{BAR}/{n}:Button" for n in bar_order],
     "moveHorizontal": False, "pad": 1}], "children": [
    image("Band", fill(), [0.12, 0.15, 0.2, 1]),
    button("Prev", "<", "Selection", "prevCharacter", rect(BL, BL, [0, 0], [20, 12], [64, 64]), size=34),
    button("Start", "Play", "Selection", "seleccionar", rect(BL, BL, [0, 0], [94, 12], [132, 64]), (0.45, 0.75, 0.4, 1), size=28),
    button("Next", ">", "Selection", "nextCharacter", rect(BL, BL, [0, 0], [236, 12], [64, 64]), size=34),
    weapon_slot("Slot1", "Weapon 1 - shop", 1, 340),
    weapon_slot("Slot2", "Weapon 2 - shop", 2, 500),
    button("Mask", "Next mask", "Mascaras", "seleccionaMascara", rect(BL, BL, [0, 0], [680, 12], [170, 64]), (0.55, 0.45, 0.85, 1), size=22),
    button("NoMask", "No mask", "Mascaras", "Quitarmascara", rect(BL, BL, [0, 0], [860, 12], [130, 64]), (0.4, 0.38, 0.5, 1), size=22),
    text("Keys", "A/D soldier\nUp/Down buttons\nE press, Esc back", 14, "MiddleCenter", (0.6, 0.64, 0.7, 1),
         rect(BR, BR, [1, 0], [-150, 12], [150, 64])),
    button("Back", "Back", "Selection", "cargaMainMenu", rect(BR, BR, [1, 0], [-20, 12], [120, 64]), (0.6, 0.62, 0.66, 1)),
]}


def shop(panel_name, title, kind, tag, slot_picture, buy_class):
    base = f"{UI}/{panel_name}"
    buttons = []
    for k in range(8):
        col, row = k % 4, k // 4
        path = f"{base}/Grid/W{k}"
        entry = {"type": kind, "weaponList": "settings/WeaponList.json", "playerList": "settings/PlayerSettings.json",
                 "seleccionado": "Selection:PrPlayerSelection", "weaponIndex": k,
                 "panelCompraArma": f"{base}/BuyPanel", "monedas": f"{path}/MOneditas",
                 "botonArmaPrimaria": slot_picture, "yaEquipado": f"{path}/PanelEquipado",
                 "bulletsPerShot": f"{base}/Stats/ShotsValue:Text", "bulletsDamage": f"{base}/Stats/DamageValue:Text",
                 "bullets": f"{base}/Stats/MagazineValue:Text", "Clips": f"{base}/Stats/ClipsValue:Text",
                 "reloadTime": f"{base}/Stats/ReloadValue:Text"}
        buttons.append(button(f"W{k}", "", path, "selecciona", rect(TL, TL, [0, 1], [col * 160, -row * 150], [150, 140]),
                              (0.2, 0.24, 0.3, 1), tag=tag, extra=[entry], children=[
            image("ImageWeapon", rect([0.5, 1], [0.5, 1], [0.5, 1], [0, -8], [120, 60]), [1, 1, 1, 1]),
            text("TextNombre", "", 18, "MiddleCenter", (1, 1, 1, 1), rect([0, 0], [1, 0], [0.5, 0], [0, 36], [0, 26]), bold=True),
            image("MOneditas", rect([0, 0], [0, 0], [0, 0], [40, 10], [18, 18]), [1, 0.82, 0.2, 1]),
            text("TextPrecio", "", 18, "MiddleLeft", (1, 0.82, 0.2, 1), rect([0, 0], [0, 0], [0, 0], [64, 6], [80, 26])),
            image("PanelEquipado", rect([0, 1], [1, 1], [0.5, 1], [0, 0], [0, 6]), [0.45, 0.85, 0.4, 1], active=False)]))
    stat_rows = []
    for r_, (label, key) in enumerate([("Shots", "Shots"), ("Damage", "Damage"), ("Magazine", "Magazine"), ("Clips", "Clips"), ("Reload s", "Reload")]):
        stat_rows.append(text(key + "Label", label, 20, "MiddleLeft", (0.6, 0.64, 0.7, 1), rect(TL, TL, [0, 1], [0, -r_ * 40], [120, 36])))
        stat_rows.append(text(key + "Value", "-", 22, "MiddleRight", (1, 1, 1, 1), rect(TL, TL, [0, 1], [120, -r_ * 40], [80, 36]), bold=True))
    buy = image("BuyPanel", rect(C, C, [0.5, 0.5], [0, 0], [520, 230]), [0.16, 0.19, 0.25, 1], raycast=True, active=False, children=[
        text("Question", "Buy this weapon?", 28, "MiddleCenter", (1, 1, 1, 1), rect([0, 1], [1, 1], [0.5, 1], [0, -16], [0, 40]), bold=True),
        text("Aviso", "", 18, "MiddleCenter", (1, 0.55, 0.4, 1), rect([0, 1], [1, 1], [0.5, 1], [0, -62], [-20, 50])),
        button("Yes", "Yes", f"{base}/BuyPanel", "comprarArma", rect([0.5, 0], [0.5, 0], [1, 0], [-10, 20], [160, 60]), (0.45, 0.75, 0.4, 1)),
        button("No", "No", f"{base}/BuyPanel", "cerrar", rect([0.5, 0], [0.5, 0], [0, 0], [10, 20], [160, 60]), (0.6, 0.62, 0.66, 1))])
    buy["behaviours"].append({"type": buy_class, "money": f"{UI}/Header/MoneyValue:Text", "aviso": f"{base}/BuyPanel/Aviso:Text", "panel": f"{base}/BuyPanel"})
    panel = image(panel_name, rect(C, C, [0.5, 0.5], [0, 0], [1000, 470]), [0.07, 0.09, 0.12, 0.97], raycast=True, children=[
        text("Title", title, 30, "MiddleLeft", (0.95, 0.7, 0.2, 1), rect(TL, TL, [0, 1], [30, -16], [500, 44]), bold=True),
        button("Close", "X", "Selection", "cerrarTienda", rect(TR, TR, [1, 1], [-16, -16], [48, 48]), (0.6, 0.62, 0.66, 1)),
        text("Help", "Press a weapon to see it, press it again to buy or equip it", 16, "MiddleLeft", (0.6, 0.64, 0.7, 1),
             rect(BL, BL, [0, 0], [30, 14], [700, 24])),
        {"name": "Grid", "behaviours": [rect(TL, TL, [0, 1], [30, -80], [640, 300])], "children": buttons},
        {"name": "Stats", "behaviours": [rect(TL, TL, [0, 1], [730, -90], [200, 220])], "children": stat_rows},
        buy,
    ])
    panel["behaviours"].append({"type": "InventarioPanel", "weaponList": "settings/WeaponList.json",
                                "botones": [f"{base}/Grid/W{k}" for k in range(8)]})
    panel["behaviours"].append({"type": "UiNavigator", "firstSelected": f"{base}/Grid/W0:Button", "pad": 1})
    buy["behaviours"].append({"type": "UiNavigator", "firstSelected": f"{base}/BuyPanel/Yes:Button", "pad": 1})
    return panel


canvas = {"name": UI, "behaviours": [{"type": "Canvas", "referenceResolution": [1280, 720], "matchWidthOrHeight": 0.5}], "children": [
    header, notice, *stats, curtain, bottom,
    shop("ShopPrimary", "Shop - first weapon", "EquipaArmaPrimaria", "Esquipado", f"{UI}/BottomBar/Slot1/Picture:Image", "ComprarArmaYes"),
    shop("ShopSecondary", "Shop - second weapon", "EquipaArmaSecundaria", "Esquipado2", f"{UI}/BottomBar/Slot2/Picture:Image", "ComprarArmaSecYes"),
]}
objects.append(canvas)
write("scenes/1_DemoScene_CharacterSelectionSinglePlayer.json", {"settings": {}, "objects": objects})

build = json.load(open(os.path.join(ROOT, "build.json")))
if "1_DemoScene_CharacterSelectionSinglePlayer" not in build["scenes"]:
    build["scenes"].insert(build["scenes"].index("GameTypes") + 1, "1_DemoScene_CharacterSelectionSinglePlayer")
with open(os.path.join(ROOT, "build.json"), "w") as f:
    f.write(json.dumps(build) + "\n")

# --- the pause menu placed in each level ------------------------------------------------------


def pause_button(name, label, method, y):
    return button(name, label, "PauseMenu", method, rect([0.5, 1], [0.5, 1], [0.5, 1], [0, y], [320, 64]))


pause = {"name": "PauseMenu", "behaviours": [
    {"type": "Canvas", "referenceResolution": [1280, 720], "matchWidthOrHeight": 0.5, "sortOrder": 50},
    {"type": "PrPauseMenu", "panel": "PauseMenu/Panel", "settingsPanel": "PauseMenu/Settings"}], "children": [
    image("Panel", fill(), [0.02, 0.03, 0.05, 0.75], raycast=True, extra=[
        {"type": "UiNavigator", "firstSelected": "PauseMenu/Panel/Box/Resume:Button"}], children=[
        image("Box", rect(C, C, [0.5, 0.5], [0, 0], [420, 440]), [0.1, 0.12, 0.16, 1], raycast=True, children=[
            text("Title", "Paused", 40, "MiddleCenter", (0.95, 0.7, 0.2, 1), rect([0, 1], [1, 1], [0.5, 1], [0, -20], [0, 60]), bold=True),
            pause_button("Resume", "Resume", "Reanudar", -100),
            pause_button("Restart", "Restart", "Reiniciar", -180),
            pause_button("SettingsButton", "Settings", "Ajustes", -260),
            pause_button("MainMenu", "Main menu", "MenuPrincipal", -340)])]),
    {"name": "Settings", "template": "@templates/ui/SettingsPanel.json"},
]}
write("templates/ui/PauseMenu.json", pause)

# --- the settings menu, opened from the pause menu and the main menu --------------------------

S = "Settings/Panel/Box"
LABEL = (0.75, 0.78, 0.84, 1)


def row_label(name, caption, y):
    return text(name, caption, 22, "MiddleLeft", LABEL, rect(TL, TL, [0, 1], [40, y], [260, 48]))


def slider(name, method, y, max_value=1.0):
    base = f"{S}/{name}"
    return {"name": name, "behaviours": [
        rect(TL, TL, [0, 1], [300, y - 14], [300, 20]), {"type": "Image", "color": [0.2, 0.23, 0.3, 1], "raycastTarget": True},
        {"type": "Slider", "maxValue": max_value, "fillRect": f"{base}/Fill:RectTransform", "handleRect": f"{base}/Handle:RectTransform",
         "onValueChanged": [{"target": "Settings", "method": method}]}], "children": [
        image("Fill", fill(), [0.93, 0.62, 0.16, 1]),
        image("Handle", rect([0, 0], [0, 1], [0.5, 0.5], [0, 0], [18, 14]), [1, 1, 1, 1])]}


settings = {"name": "Settings", "behaviours": [
    fill(),
    {"type": "PrSettingsMenu", "panel": "Settings/Panel",
     "musicSlider": f"{S}/Music:Slider", "effectsSlider": f"{S}/Effects:Slider", "deadZoneSlider": f"{S}/DeadZone:Slider",
     "fullscreenText": f"{S}/Screen/Label:Text", "actionText": f"{S}/Action:Text", "keyText": f"{S}/Key/Label:Text",
     "statusText": f"{S}/Status:Text"}], "children": [
    image("Panel", fill(), [0.02, 0.03, 0.05, 0.85], raycast=True, extra=[
        {"type": "UiNavigator", "firstSelected": f"{S}/Music:Slider"}], children=[
        image("Box", rect(C, C, [0.5, 0.5], [0, 0], [660, 520]), [0.1, 0.12, 0.16, 1], raycast=True, children=[
            text("Title", "Settings", 36, "MiddleCenter", (0.95, 0.7, 0.2, 1), rect([0, 1], [1, 1], [0.5, 1], [0, -18], [0, 56]), bold=True),
            row_label("MusicLabel", "Music", -90), slider("Music", "MusicVolume", -90),
            row_label("EffectsLabel", "Effects", -150), slider("Effects", "EffectsVolume", -150),
            row_label("DeadZoneLabel", "Gamepad dead zone", -210), slider("DeadZone", "DeadZone", -210, 0.9),
            row_label("ScreenLabel", "Screen", -270),
            button("Screen", "Windowed", "Settings", "CambiarPantalla", rect(TL, TL, [0, 1], [300, -270], [300, 48]), (0.2, 0.25, 0.32, 1), size=20),
            row_label("KeyLabel", "Key for", -340),
            button("PrevAction", "<", "Settings", "AccionAnterior", rect(TL, TL, [0, 1], [140, -340], [44, 48]), size=26),
            text("Action", "", 20, "MiddleCenter", (1, 1, 1, 1), rect(TL, TL, [0, 1], [188, -340], [190, 48]), bold=True),
            button("NextAction", ">", "Settings", "AccionSiguiente", rect(TL, TL, [0, 1], [382, -340], [44, 48]), size=26),
            button("Key", "", "Settings", "CambiarTecla", rect(TL, TL, [0, 1], [440, -340], [180, 48]), (0.2, 0.25, 0.32, 1),
                   children=[text("Label", "", 20, "MiddleCenter", (1, 0.82, 0.2, 1), bold=True)]),
            text("Hint", "Press the key box, then the new key; arrows and Enter work too", 15, "MiddleLeft", (0.6, 0.64, 0.7, 1), rect(TL, TL, [0, 1], [140, -392], [480, 24])),
            text("Status", "", 16, "MiddleLeft", (0.6, 0.8, 0.6, 1), rect(BL, BL, [0, 0], [40, 30], [360, 40])),
            button("Back", "Back", "Settings", "Cerrar", rect(BR, BR, [1, 0], [-30, 24], [160, 56]), (0.6, 0.62, 0.66, 1))])])]}
write("templates/ui/SettingsPanel.json", settings)

# The main menu opens the same settings menu.
menu_path = os.path.join(ROOT, "scenes/Profersor.json")
menu = json.load(open(menu_path))
if not any(o.get("name") == "SettingsMenu" for o in menu["objects"]):
    main = next(o for o in menu["objects"] if o.get("name") == "MainMenu")
    main["children"].append(button("SettingsButton", "Settings", "SettingsMenu/Settings", "Abrir",
                                   rect(BR, BR, [1, 0], [-60, 40], [200, 56]), (0.6, 0.62, 0.66, 1)))
    menu["objects"].append({"name": "SettingsMenu", "behaviours": [
        {"type": "Canvas", "referenceResolution": [1280, 720], "matchWidthOrHeight": 0.5, "sortOrder": 40}],
        "children": [{"name": "Settings", "template": "@templates/ui/SettingsPanel.json"}]})
main = next(o for o in menu["objects"] if o.get("name") == "MainMenu")
if not any(b.get("type") == "UiNavigator" for b in main["behaviours"]):
    main["behaviours"].append({"type": "UiNavigator", "firstSelected": "MainMenu/Training:Button"})
    for child in main["children"]:
        if child["name"] == "Hint":
            for b in child["behaviours"]:
                if b.get("type") == "Text" and b.get("text") == "Esc quits":
                    b["text"] = "Arrows or pad: move   Enter, E or A: press   Esc: quit"
                    b["fontSize"] = 16
                if b.get("type") == "RectTransform":
                    b["sizeDelta"] = [560, 30]
write("scenes/Profersor.json", menu)
