#pragma once

#include "ops/OperationMessage.h"
#include "ops/OperationResult.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class LockOperation;
class LockRows;
class OperationRunner;
class lwMessageBox;
struct theLwConnection;

// Shows a running operation in the window: the row of each lock system it works on greyed (and
// marked " - Arbeite..." or with a "Bitte warten..." box), the messages of its results one
// after the other, and the row as the result leaves it. Made before the operation starts; goes
// with the operation's end.
class OperationPresenter : public QObject {
    Q_OBJECT
public:
    struct Style {
        bool greyRows = true;
        // The row's text is marked " - Arbeite..." while the system is worked on.
        bool markText = false;
        // After the command was sent the mark goes again (otherwise it stays until the rows are
        // rebuilt).
        bool unmarkWhenSent = false;
        // A "Bitte warten..." box while a system is worked on, headed `boxHeader` (the
        // system's server name when empty).
        bool workingBox = false;
        QString boxHeader;
    };

    // `rows`: where the presenter finds the rows of the systems. The presenter is a child of
    // `runner`, which starts the operation: it goes with the runner at the latest, before the
    // rows do.
    OperationPresenter(LockOperation *operation, OperationRunner &runner, LockRows &rows,
                       const Style &style);
    ~OperationPresenter() override;

    // Runs on the GUI thread once the operation ended, after its last message was queued.
    std::function<void()> onFinished;

    // Shows `message` once no other operation message is open (in the order they came).
    static void tell(const OperationMessage &message);
    static QString workingSuffix();

private:
    void systemStarted(theLwConnection *record);
    void systemFinished(const OperationResult &result);
    void finished();

    LockRows &m_rows;
    Style m_style;
    QHash<const theLwConnection *, QString> m_rowTexts;
    std::unique_ptr<lwMessageBox> m_working;
};
