#pragma once
// The first scene of the app: the banner comes back at every launch; its action opens the
// main menu.
#include "platform/core/Behaviour.h"

namespace rescate {

class InicializaADDS : public Behaviour {
    RESCATE_CLASS(InicializaADDS, Behaviour)
public:
    void Awake() override;
    void LoadsceneMain();
};

}  // namespace rescate
