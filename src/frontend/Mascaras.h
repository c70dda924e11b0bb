#pragma once
// Masks: stepped through on the selection screen's shown character and saved, then put on the
// player character's head when a level starts.
#include <vector>

#include "platform/core/Behaviour.h"

namespace rescate {

class PrPlayerSelection;

class Mascaras : public Behaviour {
    RESCATE_CLASS(Mascaras, Behaviour)
public:
    static constexpr int kMasks = 13;
    static constexpr const char* kHeadPath = "Root/Hips/Spine_01/Spine_02/Spine_03/Neck/Head";

    std::vector<Ref<GameObject>> mascaras;  // the mask templates
    Ref<GameObject> player;
    int i = 0;  // the next mask to show
    Ref<GameObject> mascara;
    Ref<GameObject> head;
    // On the selection screen: the mask goes on player 1's soldier, whoever else has joined.
    Ref<PrPlayerSelection> seleccion;

    void seleccionaMascara();
    void Quitarmascara();
    void inicializaJugar();
    // The saved mask back on the selection screen's head after the shown character changed.
    void reponer();

    // The mask worn on `on`, or nullptr when the index names no mask.
    GameObject* PutOn(GameObject& on, int index);

private:
    void RemoveShown();
    GameObject* ShownHead() const;
};

}  // namespace rescate
