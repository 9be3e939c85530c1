#pragma once
// Stand-ins for the views the deck places that are built elsewhere later: each keeps the name
// and the constructor its real view will have, asks for the height the real one asks for, and
// draws a quiet panel with its name.
#include <functional>
#include <memory>
#include <string>

#include <QWidget>

#include "app/AppState.h"
#include "ui/delay/BracketBand.h"
#include "ui/delay/SafetyRail.h"
#include "ui/kit/ShelfTab.h"
// The status bar along the deck's foot is the status module's.
#include "ui/status/StatusBar.h"

namespace velmorant {

/// A named panel of a fixed height (0: any height).
class DeckPlaceholder : public QWidget {
public:
    DeckPlaceholder(const char* name, int preferredHeight, QWidget* parent);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    int preferredHeight_;
};

}  // namespace velmorant
