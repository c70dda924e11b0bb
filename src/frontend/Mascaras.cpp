/*
 * Puts a mask on a character's head and keeps the choice in the saved progress. On the selection
 * screen seleccionaMascara steps through the masks, Quitarmascara takes the mask off, and reponer
 * restores the saved one; inicializaJugar does the same for the object tagged Player in a level.
 * Each of these calls RemoveShown before PutOn, because the worn mask is found by the name
 * "mascara" that PutOn gives it.
 */
#include "frontend/Mascaras.h"

#include "frontend/PrPlayerSelection.h"
#include "frontend/SavedProgress.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"

namespace rescate {

RESCATE_REFLECT(Mascaras) {
    r.field("mascaras", &Mascaras::mascaras)
        .field("player", &Mascaras::player)
        .field("i", &Mascaras::i)
        .field("mascara", &Mascaras::mascara)
        .field("head", &Mascaras::head)
        .field("seleccion", &Mascaras::seleccion)
        .message<&Mascaras::seleccionaMascara>("seleccionaMascara")
        .message<&Mascaras::Quitarmascara>("Quitarmascara")
        .message<&Mascaras::inicializaJugar>("inicializaJugar")
        .message<&Mascaras::reponer>("reponer");
}

void Mascaras::RemoveShown() {
    // At once: the new mask takes the same name in the same frame.
    if (GameObject* old = world().Find("mascara")) world().DestroyImmediate(old);
    mascara = {};
}

// Uses the first displayed soldier when a selection object is set, and does not fall back to the
// search by name if that soldier or its head is missing.
GameObject* Mascaras::ShownHead() const {
    if (const PrPlayerSelection* sel = seleccion.get()) {
        GameObject* shown = sel->actualPlayerPrefabs.empty() ? nullptr : sel->actualPlayerPrefabs[0].get();
        // The display is the soldier's body from "Root" down.
        Transform* h = shown ? shown->transform().Find("Hips/Spine_01/Spine_02/Spine_03/Neck/Head") : nullptr;
        return h ? &h->gameObject() : nullptr;
    }
    return world().Find("Head");
}

// Does not remove a mask already worn; the caller does that first. An index outside the list or an
// empty template returns nullptr before the head is changed.
GameObject* Mascaras::PutOn(GameObject& on, int index) {
    if (index < 0 || static_cast<size_t>(index) >= mascaras.size()) return nullptr;
    const GameObject* tmpl = mascaras[static_cast<size_t>(index)].get();
    if (!tmpl) return nullptr;
    Transform& h = on.transform();
    GameObject* m = world().Instantiate(*tmpl, h.position(), h.rotation(), &h);
    m->SetName("mascara");
    // The head shrinks inside the mask and the mask keeps its own size.
    h.SetLocalScale(Vec3(0.1f));
    // The mask is a child of the shrunken head, so 0.1 times 10 brings it back to a scale of 1.
    m->transform().SetLocalScale(Vec3(10));
    m->transform().SetLocalPosition(Vec3(0));
    m->transform().SetLocalRotation(Quat(1, 0, 0, 0));
    mascara = Ref<GameObject>(m);
    return m;
}

void Mascaras::seleccionaMascara() {
    RemoveShown();
    GameObject* h = ShownHead();
    player = Ref<GameObject>(h);
    if (!h) return;
    int shown = i;
    PutOn(*h, shown);
    // i runs one ahead of the mask on show, which is why shown is saved and not i. At 12, the last
    // of 13, mask 12 is put on and i returns to 0.
    i = i + 1 >= kMasks ? 0 : i + 1;
    SavedProgress p(world());
    p.Set(keys::kMaskChosen, 1);
    // The mask the player saw is the one worn in the level.
    p.Set(keys::kMaskIndex, shown);
}

void Mascaras::Quitarmascara() {
    RemoveShown();
    // Undoes the shrinking to 0.1 from PutOn, which would otherwise leave a tiny bare head.
    if (GameObject* h = ShownHead()) h->transform().SetLocalScale(Vec3(1));
    SavedProgress(world()).Set(keys::kMaskChosen, 0);
}

// Leaves i alone, so restoring a mask does not move the stepping on.
void Mascaras::reponer() {
    SavedProgress p(world());
    if (p.Get(keys::kMaskChosen) != 1) return;
    RemoveShown();
    if (GameObject* h = ShownHead()) PutOn(*h, p.Get(keys::kMaskIndex));
}

void Mascaras::inicializaJugar() {
    SavedProgress p(world());
    if (p.Get(keys::kMaskChosen) != 1) return;
    Log::Info("pone Mascara");
    RemoveShown();
    GameObject* pl = world().FindWithTag(Name("Player"));
    player = Ref<GameObject>(pl);
    if (!pl) return;
    // This search starts at the player object, so the path includes "Root", unlike the one in
    // ShownHead.
    Transform* h = pl->transform().Find(kHeadPath);
    head = Ref<GameObject>(h ? &h->gameObject() : nullptr);
    if (h) PutOn(h->gameObject(), p.Get(keys::kMaskIndex));
}

}  // namespace rescate
