#pragma once
// The "yes" of a purchase panel: buys the shop entry that opened it with the saved money, or
// says why not. The primary and secondary panels differ only in the entries they serve.
#include "platform/core/Behaviour.h"
#include "platform/ui/Text.h"

namespace rescate {

class ComprarArma : public Behaviour {
    RESCATE_CLASS(ComprarArma, Behaviour)
public:
    Ref<ui::Text> money;    // the panel's money display
    Ref<ui::Text> aviso;    // where a refused purchase is explained
    Ref<GameObject> panel;  // the purchase panel, closed once the weapon is bought

    void comprarArma();
    void cerrar();

    virtual Name EntryTag() const = 0;
};

}  // namespace rescate
