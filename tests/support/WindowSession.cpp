#include "WindowSession.h"

#include "EventWait.h"
#include "ProgramStart.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <algorithm>

namespace {

void collect(QQuickItem *item, const std::function<bool(QQuickItem *)> &wanted, QList<QQuickItem *> &found) {
    if (!item->isVisible())
        return;
    if (wanted(item))
        found.append(item);
    for (QQuickItem *child : item->childItems())
        collect(child, wanted, found);
}

} // namespace

WindowSession::WindowSession(PortSource *portSource) {
    m_output.open(QIODevice::ReadWrite);
    m_started = m_world.start(&m_error);
    if (!m_started)
        return;
    const Services services = m_world.services(m_output);
    m_store = std::make_unique<Store>(portSource ? services.with(*portSource) : services);
    if (loadMainWindow(m_engine, *m_store))
        m_window = qobject_cast<QQuickWindow *>(m_engine.rootObjects().constFirst());
    if (m_window) {
        // Keys go to the active window only.
        m_window->requestActivate();
        if (!QTest::qWaitForWindowActive(m_window))
            m_window = nullptr;
    }
}

WindowSession::~WindowSession() {
    // A tool held on the release file must never outlive a failed check.
    release();
}

QString WindowSession::releaseFile() const {
    return m_scratch.filePath(QStringLiteral("release"));
}

bool WindowSession::release() {
    QFile file(releaseFile());
    return file.open(QIODevice::WriteOnly);
}

QString WindowSession::error() const {
    return m_started ? QStringLiteral("the window did not open") : m_error;
}

QList<QQuickItem *> WindowSession::findAll(const std::function<bool(QQuickItem *)> &wanted) const {
    QList<QQuickItem *> found;
    collect(m_window->contentItem(), wanted, found);
    return found;
}

QQuickItem *WindowSession::find(const QString &objectName) const {
    const QList<QQuickItem *> found =
        findAll([&](QQuickItem *item) { return item->objectName() == objectName; });
    return found.isEmpty() ? nullptr : found.constFirst();
}

bool WindowSession::click(QQuickItem *item) {
    if (!item)
        return false;
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(m_window, Qt::LeftButton, {}, centre.toPoint());
    return true;
}

bool WindowSession::choosePort(const QString &description) {
    QQuickItem *combo = find(QStringLiteral("portCombo"));
    if (!combo)
        return false;
    for (int presses = 0; presses < 40 && m_window->activeFocusItem() != combo; ++presses)
        QTest::keyClick(m_window, Qt::Key_Tab);
    if (m_window->activeFocusItem() != combo)
        return false;
    QTest::keyClick(m_window, Qt::Key_Return);
    auto *popup = combo->property("popup").value<QObject *>();
    if (!popup || !QTest::qWaitFor([popup] { return popup->property("opened").toBool(); }))
        return false;
    const qsizetype entry = offeredPorts().indexOf(description);
    if (entry < 0)
        return false;
    for (qsizetype down = 0; down <= entry; ++down)
        QTest::keyClick(m_window, Qt::Key_Down);
    QTest::keyClick(m_window, Qt::Key_Return);
    return QTest::qWaitFor([this] { return find(QStringLiteral("readyText")) != nullptr; });
}

QStringList WindowSession::offeredPorts() const {
    QQuickItem *combo = find(QStringLiteral("portCombo"));
    auto *popup = combo ? combo->property("popup").value<QObject *>() : nullptr;
    auto *list = popup && popup->property("opened").toBool()
                     ? popup->property("contentItem").value<QQuickItem *>()
                     : nullptr;
    if (!list)
        return {};
    QList<QQuickItem *> entries;
    collect(
        list, [](QQuickItem *item) { return item->inherits("QQuickAbstractButton"); }, entries);
    std::sort(entries.begin(), entries.end(), [](QQuickItem *a, QQuickItem *b) {
        return a->mapToScene(QPointF()).y() < b->mapToScene(QPointF()).y();
    });
    QStringList texts;
    for (QQuickItem *entry : entries)
        texts.append(entry->property("text").toString());
    return texts;
}

bool WindowSession::selectPage(const QString &name) {
    const QString before = selectedPage();
    if (!click(QStringLiteral("menuEntry_") + name))
        return false;
    if (selectedPage() == before)
        return true;
    return QTest::qWaitFor([this] {
        auto count = [this](const char *objectName) {
            return findAll([&](QQuickItem *item) { return item->objectName() == objectName; }).size();
        };
        return count("flashPage") + count("comingSoonPage") == 1 && count("actionCard") == count("flashPage");
    });
}

QString WindowSession::selectedPage() const {
    // The menu holds the page's id; a test names a page as its entry shows it.
    const QQuickItem *menu = find(QStringLiteral("navigationMenu"));
    const QString id = menu->property("selectedPage").toString();
    for (const QVariant &entry : menu->property("pageIcons").toList()) {
        if (entry.toMap().value(QStringLiteral("id")).toString() == id)
            return entry.toMap().value(QStringLiteral("name")).toString();
    }
    return id;
}

QString WindowSession::heading() const {
    return find(QStringLiteral("heading"))->property("text").toString();
}

QString WindowSession::startLabel() const {
    return find(QStringLiteral("actionCard"))->property("label").toString();
}

QStringList WindowSession::rows() const {
    QStringList rows;
    for (QQuickItem *row : findAll([](QQuickItem *item) { return item->objectName() == "stepRow"; })) {
        QString shown = QStringLiteral("?");
        QList<QQuickItem *> badges;
        collect(
            row, [](QQuickItem *item) { return item->objectName().endsWith("Badge"); }, badges);
        if (badges.size() == 1) {
            shown = badges.constFirst()->objectName();
            shown.chop(5);
        }
        rows.append(row->property("title").toString() + QStringLiteral(": ") + shown);
    }
    return rows;
}

QString WindowSession::status() const {
    return find(QStringLiteral("statusRow"))->property("title").toString();
}

QStringList WindowSession::consoleLines() const {
    QQuickItem *console = find(QStringLiteral("console"));
    auto *model = console ? console->property("commandProvider").value<QAbstractItemModel *>() : nullptr;
    QStringList lines;
    if (!model)
        return lines;
    const int role = model->roleNames().key("line", Qt::DisplayRole);
    for (int row = 0; row < model->rowCount(); ++row)
        lines.append(model->index(row, 0).data(role).toString());
    return lines;
}

bool WindowSession::menuEntriesEnabled() const {
    const QList<QQuickItem *> entries =
        findAll([](QQuickItem *item) { return item->objectName().startsWith("menuEntry_"); });
    return !entries.isEmpty() &&
           std::all_of(entries.begin(), entries.end(), [](QQuickItem *entry) { return entry->isEnabled(); });
}

bool WindowSession::start() {
    if (!QTest::qWaitFor([this] {
            QQuickItem *button = startButton();
            return button && button->isEnabled() && button->width() > 0;
        }))
        return false;
    QTest::qWait(0);
    return click(startButton()) && QTest::qWaitFor([this] { return m_store->inProgProvider()->inProgress(); });
}

bool WindowSession::waitForEnd() {
    // The rows tell that a run has ended (a failed one, or every one done), and the
    // in-progress flag drops in that same moment. Waiting on the flag alone would wait
    // out the whole time-out when it sticks; this fails at once and says so.
    const auto rowsShowAnEnd = [this] {
        const QStringList shown = rows();
        const auto is = [](const char *badge) {
            return [badge](const QString &row) {
                return row.endsWith(QStringLiteral(": ") + QLatin1String(badge));
            };
        };
        return std::any_of(shown.cbegin(), shown.cend(), is("fail")) ||
               (!shown.isEmpty() && std::all_of(shown.cbegin(), shown.cend(), is("done")));
    };
    const auto inProgress = [this] { return m_store->inProgProvider()->inProgress(); };
    // A run takes many rounds of events (each a piece of the tool's output or a body):
    // none of them waits.
    if (!waitUntil([&] { return rowsShowAnEnd() || !inProgress(); }, std::chrono::milliseconds(runTimeoutMs))) {
        qWarning("The run did not end in %d s; the rows show: %s", runTimeoutMs / 1000,
                 qPrintable(rows().join(", ")));
        return false;
    }
    if (!waitUntil([&] { return !inProgress(); }, std::chrono::milliseconds(1000))) {
        qWarning("The run has ended (%s), but the in-progress flag is still set",
                 qPrintable(rows().join(", ")));
        return false;
    }
    return QTest::qWaitFor([this] { return status() == "Complete" || status() == "Failed"; });
}

QStringList WindowSession::printedLines() const {
    QString text = QString::fromLocal8Bit(m_output.data());
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text.isEmpty() ? QStringList{} : text.split(QLatin1Char('\n'));
}

QString WindowSession::supportFile(const QString &name) const {
    return QDir::toNativeSeparators(QDir(m_world.supportDirectory()).filePath(name));
}

void WindowSession::selectThroughFrame(const QString &name) {
    auto *controller = find(QStringLiteral("menuWrapper"))->property("controller").value<QObject *>();
    QMetaObject::invokeMethod(controller, "select", Q_ARG(QString, name));
}
