// The port list while the port is closed: it follows adapters plugged in and pulled out, and
// selects an adapter that went away while open once it is back.
#include "frm_main.h"

#include "port_list.h"
#include "port_map.h"
#include "settings.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>

#include <set>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace tvk58 {

namespace {

// udev makes an adapter's nodes and links one after another and then sets their group: a short
// settle gathers the burst into one look at the list.
constexpr int kPortSettleMs = 100;

// What a device node is now, without opening it: the link itself and what it leads to. A new
// node, a link made again or a change of owner or mode gives another value.
std::array<std::int64_t, 8> NodeOf(const std::string& device) {
    std::array<std::int64_t, 8> node{};
#ifndef _WIN32
    struct stat st {};
    if (::lstat(device.c_str(), &st) == 0) {
        node[0] = std::int64_t(st.st_dev);
        node[1] = std::int64_t(st.st_ino);
        node[2] = std::int64_t(st.st_ctim.tv_sec);
        node[3] = std::int64_t(st.st_ctim.tv_nsec);
    }
    if (::stat(device.c_str(), &st) == 0) {
        node[4] = std::int64_t(st.st_rdev);
        node[5] = std::int64_t(st.st_ino);
        node[6] = std::int64_t(st.st_ctim.tv_sec);
        node[7] = std::int64_t(st.st_ctim.tv_nsec) | 1; // never all zeros while it exists
    }
#else
    (void)device; // COMn names are no files: every look tries them
#endif
    return node;
}

bool Present(const std::array<std::int64_t, 8>& node) {
#ifndef _WIN32
    return node[7] != 0;
#else
    (void)node;
    return true;
#endif
}

// A folder, or the nearest one above it that exists (a by-id folder is made only when the first
// adapter arrives).
QString FolderToWatch(QDir dir) {
    while (!dir.exists() && !dir.isRoot()) {
        dir.setPath(QFileInfo(dir.absolutePath()).absolutePath());
    }
    return dir.absolutePath();
}

} // namespace

void frmMain::AddPortEntry(std::int32_t port) {
    m_ComboPort->addItem("COM" + QString::number(port));
    m_ComboPort->setItemData(m_ComboPort->count() - 1, PortDescription(port), Qt::ToolTipRole);
}

QString frmMain::PortDescription(std::int32_t port) const {
    const QString device = QString::fromStdString(m_oComm->PortDescription(port));
    // The note is a marked text of the program's own ("模拟模块"), said in the window's language.
    const std::string note = m_layer->NoteOf(port);
    return note.empty() ? device : tr(note.c_str()) + " " + device;
}

QString frmMain::PortIdentity(std::int32_t port) const {
    if (const std::string stable = m_layer->StableNameOf(port); !stable.empty()) {
        return QString::fromStdString(stable);
    }
    // The simulated module gets a new pseudo-terminal each run; it is the same module all the same.
    if (const std::string note = m_layer->NoteOf(port); !note.empty()) {
        return QString::fromStdString(note);
    }
    return QString::fromStdString(m_oComm->DevicePath(port));
}

namespace {
// Beside the list positions "ComPort" and "Baudrate", which stay as they are for whatever reads
// them: a position among the ports free at that moment names another adapter once one is
// plugged in ahead of it or it comes back under another number.
constexpr char kComPortDevice[] = "ComPortDevice";
constexpr char kBaudrateValue[] = "BaudrateValue";
} // namespace

int frmMain::RememberedPort(const std::vector<std::int32_t>& listed, std::int32_t count) const {
    const QString device = GetSetting("Config", kComPortDevice, "").trimmed();
    for (std::int32_t i = 0; !device.isEmpty() && i < count; ++i) {
        if (PortIdentity(listed[std::size_t(i)]) == device) {
            return i;
        }
    }
    // Not remembered, or not here now: the place, as on a first run. A stored value that is not a
    // whole number counts as absent.
    const int p = GetSettingInt("Config", "ComPort", 0);
    return p >= 0 && p < count ? p : -1;
}

int frmMain::RememberedSpeed() const {
    const QString value = GetSetting("Config", kBaudrateValue, "").trimmed();
    if (const int byValue = value.isEmpty() ? -1 : m_Combt->findText(value); byValue >= 0) {
        return byValue;
    }
    const int b = GetSettingInt("Config", "Baudrate", 0);
    return b >= 0 && b < m_Combt->count() ? b : 0;
}

void frmMain::RememberPortChoice(std::int32_t port) {
    SaveSetting("Config", "ComPort", QString::number(m_ComboPort->currentIndex()));
    SaveSetting("Config", "Baudrate", QString::number(m_Combt->currentIndex()));
    SaveSetting("Config", kComPortDevice, PortIdentity(port));
    SaveSetting("Config", kBaudrateValue, m_Combt->currentText());
}

void frmMain::WatchPorts(const std::vector<std::int32_t>& listed, std::int32_t count) {
    const std::set<std::int32_t> opened(listed.begin(), listed.begin() + count);
    for (std::int32_t n = 1; n <= PortMap::kMaxPort; ++n) {
        const std::string device = m_oComm->DevicePath(n);
        if (!device.empty()) {
            const bool opens = opened.contains(n);
            m_portsSeen[n] = PortSeen{NodeOf(device), opens, opens ? PortIdentity(n) : QString()};
        }
    }
    m_portSettle = new QTimer(this);
    m_portSettle->setSingleShot(true);
    m_portSettle->setInterval(kPortSettleMs);
    connect(m_portSettle, &QTimer::timeout, this, &frmMain::RefreshPortList);
    m_portWatcher = new QFileSystemWatcher(this);
    WatchPortFolders();
    connect(m_portWatcher, &QFileSystemWatcher::directoryChanged, m_portSettle, qOverload<>(&QTimer::start));
    static_cast<PortList*>(m_ComboPort)->SetBeforePopup([this] { RefreshPortList(); });
}

void frmMain::WatchPortFolders() {
    const QStringList watched = m_portWatcher->directories();
    QStringList more;
    const auto watch = [&](const QDir& dir) {
        const QString folder = FolderToWatch(dir);
        if (!watched.contains(folder) && !more.contains(folder)) {
            more << folder;
        }
    };
    for (const auto& [n, seen] : m_portsSeen) {
        watch(QFileInfo(QString::fromStdString(m_oComm->DevicePath(n))).absoluteDir());
    }
    // udev links an adapter's stable name a moment after making its device: that folder too.
    if (const std::string byId = m_layer->StableNameFolder(); !byId.empty()) {
        watch(QDir(QString::fromStdString(byId)));
    }
    if (!more.isEmpty()) {
        m_portWatcher->addPaths(more);
    }
}

QStringList frmMain::WatchedPortFolders() const {
    return m_portWatcher ? m_portWatcher->directories() : QStringList{};
}

void frmMain::NotePortLost() {
    // The stable name goes with the device, so it is the one seen while the port still opened.
    m_lostPort = m_oComm->PortNumber();
    const auto seen = m_portsSeen.find(m_lostPort);
    m_lostIdentity = seen != m_portsSeen.end() && !seen->second.identity.isEmpty() ? seen->second.identity
                                                                                 : PortIdentity(m_lostPort);
    m_lostNode = NodeOf(m_oComm->DevicePath(m_lostPort));
    // The node may be gone already; the look waits for the event loop, after the box's text.
    m_portSettle->start();
}

void frmMain::RefreshPortList() {
    if (!m_oComm || m_oComm->PortOpen() || Scanning()) {
        return; // the list is disabled then; a later look sees what changed meanwhile
    }
    bool changed = false;
    for (auto& [n, seen] : m_portsSeen) {
        const auto node = NodeOf(m_oComm->DevicePath(n));
        if (node == seen.node) {
            continue;
        }
        seen.node = node;
        const bool opens = Present(node) && m_oComm->PortOpens(n);
        changed = changed || opens != seen.opens;
        seen.opens = opens;
        seen.identity = opens ? PortIdentity(n) : QString();
    }
    // An adapter back after a loss, under any number; its stable name may come a moment after its
    // device, so each listed port is asked again (no open) until it is found. The lost port's own
    // node unchanged since the loss is not a return.
    std::int32_t returned = 0;
    for (auto& [n, seen] : m_portsSeen) {
        if (seen.opens && !m_lostIdentity.isEmpty()) {
            seen.identity = PortIdentity(n);
            if (seen.identity == m_lostIdentity && (n != m_lostPort || seen.node != m_lostNode)) {
                returned = n;
            }
        }
    }
    WatchPortFolders();
    if (changed) {
        const QString selected = m_ComboPort->currentText();
        const bool wasEmpty = m_ComboPort->count() == 0;
        m_ComboPort->clear();
        for (const auto& [n, seen] : m_portsSeen) {
            if (seen.opens) {
                AddPortEntry(n);
            }
        }
        // The first adapter of an empty list is taken as a plain list would; otherwise a choice
        // that went away leaves none rather than another port.
        m_ComboPort->setCurrentIndex(wasEmpty ? 0 : m_ComboPort->findText(selected));
    }
    if (returned != 0) {
        m_lostIdentity.clear();
        const QString entry = "COM" + QString::number(returned);
        m_ComboPort->setCurrentIndex(m_ComboPort->findText(entry));
        ShowMonitor(tr("设备已重新连接: %1 %2").arg(entry, QString::fromStdString(m_oComm->DevicePath(returned))));
    }
}

} // namespace tvk58
