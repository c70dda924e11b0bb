#pragma once
// The highlight ring, name text and reach of a thing a character takes with the use button:
// shared by the pickups and the objective items, which hold the same fields under the same
// names (the data sets them) and differ only in their tag and what taking them does.
#include "character/PrTopDownCharInventory.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/render/Renderer.h"
#include "platform/render/TextMesh.h"
#include "records/PrPlayerSettings.h"

namespace rescate::item_highlight {

inline const Name kTintColor("_TintColor");

template <class T>
void ChangeColor(T& self) {
    PrPlayerSettings* s = self.ColorSetup.get();
    Renderer* ring = self.MeshSelector.get();
    if (!s) return;
    TextMesh* text = self.UseText.get();
    if (ring) ring->material().SetColor(kTintColor, self.activeColor ? s->ActivePickupColor : s->InactivePickupColor);
    if (self.showText && text) text->SetEnabled(self.activeColor);
}

template <class T>
void Show(T& self) {
    Renderer* ring = self.MeshSelector.get();
    if (!ring) return;
    if (PrPlayerSettings* s = self.ColorSetup.get()) {
        self.ShowSelectorAlways = s->AlwaysShowPickups;
        self.ChangeColor();
    }
    ring->gameObject().SetActive(self.ShowSelectorAlways);
}

template <class T>
void Initialize(T& self) {
    self.SetName();
    Show(self);
    PrPlayerSettings* s = self.ColorSetup.get();
    if (!s) return;
    self.UseText = self.gameObject().template GetComponentInChildren<TextMesh>(true);
    TextMesh* text = self.UseText.get();
    if (!text) {
        Log::Info("No Text Found");
        return;
    }
    self.SetName();
    self.showText = s->showPickupText;
    text->text = self.itemName;
    text->color = s->PickupTextColor;
    text->lineSpacing = 1;
    text->SetEnabled(false);
}

template <class T>
void TriggerStay(T& self, Collider& other) {
    GameObject* player = PrTopDownCharInventory::PlayerTouching(other, self.template GetComponent<Collider>());
    if (!player) return;
    if (Renderer* ring = self.MeshSelector.get(); ring && !self.activeColor) {
        ring->gameObject().SetActive(true);
        self.activeColor = true;
        self.ChangeColor();
    }
    self.Player = player;
}

template <class T>
void TriggerExit(T& self, Collider& other) {
    if (!PrTopDownCharInventory::PlayerLeaving(other, self.template GetComponent<Collider>())) return;
    if (Renderer* ring = self.MeshSelector.get()) {
        ring->gameObject().SetActive(false);
        self.activeColor = false;
        self.ChangeColor();
    }
    self.Player = nullptr;
}

}  // namespace rescate::item_highlight
