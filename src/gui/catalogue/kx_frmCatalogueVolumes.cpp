// kx_frmCatalogueVolumes.cpp
#include "gui/catalogue/kx_frmCatalogueVolumes.h"
#include "base/kx_unit_Error.h"
#include "platform/kx_unit_Ask.h"
#include "platform/kx_unit_Registry.h"
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QUrl>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace {

// Lets the user choose a connection and tick the volumes to copy, and keeps a short list of recent
// connections in the settings. The constructor fills the combo box from that list, the List button
// passes the typed connection to the lister, and the titles it returns go to SetVolumes. The
// caller then reads Connection and CheckedVolumes. The dialog does not store the connection
// itself: that takes a call to RememberConnection, which takes a URI's password out first.
const QString kConnectionsKey = SettingsRoot + QStringLiteral("Shared Catalogue");
constexpr int kRemembered = 10;

// For example, "ann:pw@" becomes "ann@", and the query "password=x&sslmode=require" becomes
// "sslmode=require". Text that does not parse as a URL gives an empty string, and the caller then
// stores nothing.
QString withoutPassword(const QString& Connection)
{
    QUrl url(Connection);
    if (!url.isValid())
        return QString();
    url.setPassword(QString());
    QUrlQuery query(url);
    query.removeAllQueryItems(QStringLiteral("password"));
    url.setQuery(query);
    return url.toString();
}

} // namespace

QStringList RememberedConnections()
{
    // One value holds all connections, one per line. Skipping empty parts makes a missing value an
    // empty list, not a list with one blank entry.
    return ReadRegValue(kConnectionsKey, QStringLiteral("Connections"), QString()).split(u'\n', Qt::SkipEmptyParts);
}

void RememberConnection(const QString& Connection)
{
    const QString kept = withoutPassword(Connection);
    if (kept.isEmpty())
        return;
    QStringList all = RememberedConnections();
    // Removing before prepending moves a known connection to the front instead of listing it
    // twice.
    all.removeAll(kept);
    all.prepend(kept);
    WriteRegValue(kConnectionsKey, QStringLiteral("Connections"), all.mid(0, kRemembered).join(u'\n'));
}

TfrmCatalogueVolumes::TfrmCatalogueVolumes(const QString& Caption, TLister Lister, QWidget* Parent)
    : QDialog(Parent)
    , m_lister(std::move(Lister))
{
    setObjectName(QStringLiteral("frmCatalogueVolumes"));
    setWindowTitle(Caption);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Connection (postgresql://…):"), this));
    cbConnection = new QComboBox(this);
    cbConnection->setObjectName(QStringLiteral("cbConnection"));
    cbConnection->setEditable(true);
    cbConnection->addItems(RememberedConnections());
    layout->addWidget(cbConnection);
    btList = new QPushButton(QStringLiteral("&List Volumes"), this);
    btList->setObjectName(QStringLiteral("btList"));
    // An empty std::function throws when called, so without a lister the button cannot be clicked.
    btList->setVisible(bool(m_lister));
    layout->addWidget(btList);
    lbVolumes = new QListWidget(this);
    lbVolumes->setObjectName(QStringLiteral("lbVolumes"));
    layout->addWidget(lbVolumes);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(btList, &QPushButton::clicked, this, &TfrmCatalogueVolumes::btListClick);
}

void TfrmCatalogueVolumes::SetVolumes(const QStringList& Titles)
{
    lbVolumes->clear();
    for (const QString& title : Titles) {
        // The list given as parent appends the item and owns it; clear() deletes it.
        auto* item = new QListWidgetItem(title, lbVolumes);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
}

QStringList TfrmCatalogueVolumes::CheckedVolumes() const
{
    QStringList titles;
    for (int i = 0; i < lbVolumes->count(); ++i)
        if (lbVolumes->item(i)->checkState() == Qt::Checked)
            titles << lbVolumes->item(i)->text();
    return titles;
}

QString TfrmCatalogueVolumes::Connection() const
{
    return cbConnection->currentText().trimmed();
}

void TfrmCatalogueVolumes::btListClick()
{
    try {
        // The lister runs before the list is cleared, so a failure leaves the old volumes and
        // their marks. The error is caught here because Qt does not support exceptions leaving a
        // slot.
        SetVolumes(m_lister(Connection()));
    } catch (const EKavorex& e) {
        ShowErrorText(e.Message());
    }
}
