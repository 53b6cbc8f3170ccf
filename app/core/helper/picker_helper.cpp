/*
 * Offers three pickers as coroutines that suspend the caller until the user has answered. The
 * calendar and the country list are shown as dialogs over the given widget, while the image choice
 * goes to the host through a platform channel. The calendar reports through a callback that stays
 * silent without a choice; the other two return an empty optional.
 */
#include "core/helper/picker_helper.h"

#include "core/localization/app_language.h"
#include "core/platform/platform_channels.h"
#include "core/utils/arabic_search.h"
#include "core/widgets/custom_calender_widget.h"
#include "core/widgets/modal_layer.h"

#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QStandardPaths>
#include <QVBoxLayout>

QCoro::Task<void> PickerHelper::showCustomCalendarDialog(QWidget *context, QDate initialDate, std::function<void(QDate)> onPicked,
                                                         std::optional<QDate> lastDay)
{
    // The page can be destroyed while the dialog is open. The guard then turns null and onPicked,
    // which may refer to that page, is not called.
    QPointer<QWidget> guard(context);
    const std::optional<QDate> picked = co_await CustomCalenderWidget::showDialog(context, initialDate, std::nullopt, lastDay);
    if (picked && guard && onPicked)
        onPicked(*picked);
}

QCoro::Task<std::optional<PhoneCountry>> PickerHelper::showAdaptiveCountryPicker(QWidget *context)
{
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("phone_country_picker"));
    panel->setAutoFillBackground(true);
    auto *column = new QVBoxLayout(panel);
    auto *search = new QLineEdit(panel);
    search->setObjectName(QStringLiteral("phone_country_search"));
    auto *list = new QListWidget(panel);
    list->setObjectName(QStringLiteral("phone_country_list"));
    for (const PhoneCountry &c : PhoneCountry::all()) {
        auto *item = new QListWidgetItem(QStringLiteral("%1  +%2  %3").arg(c.isoCode, c.dialCode, c.name), list);
        // The ISO code is the row's real value; the visible text serves reading and searching
        // only. The code is turned back into a country after the modal closes.
        item->setData(Qt::UserRole, c.isoCode);
    }
    column->addWidget(search);
    column->addWidget(list, 1);
    // Rows are hidden, not removed, so emptying the box brings them all back. Term and row go
    // through the same normalization, and the term is looked for in the whole row: ISO code,
    // dialling code and name.
    QObject::connect(search, &QLineEdit::textChanged, list, [list](const QString &t) {
        const QString term = ArabicSearch::normalizeTerm(t);
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setHidden(!term.isEmpty() && !ArabicSearch::normalizeTerm(list->item(i)->text()).contains(term));
    });
    auto pick = [list](QListWidgetItem *item) { ModalLayer::close(list, item->data(Qt::UserRole)); };
    QObject::connect(list, &QListWidget::itemClicked, list, pick);
    // Enter in the list emits itemActivated without itemClicked, so choosing by keyboard needs
    // this second connection.
    QObject::connect(list, &QListWidget::itemActivated, list, pick);
    ModalLayer::Options o;
    o.maxWidth = 420;
    o.maxHeight = 520;
    o.margins = QMargins(16, 24, 16, 24);
    const QVariant iso = co_await ModalLayer::open(context, panel, o);
    if (!iso.isValid())
        co_return std::nullopt;
    co_return PhoneCountry::byIso(iso.toString());
}

QCoro::Task<std::optional<QString>> PickerHelper::pickImage(ImageSource source)
{
    Q_UNUSED(source);
    QVariantMap arguments;
    arguments.insert(QStringLiteral("title"), tx(u"اختر صورة", u"Choose an image", u"Bir resim seçin"));
    arguments.insert(QStringLiteral("filters"), QStringLiteral("Images (*.png *.jpg *.jpeg *.webp *.bmp *.gif)"));
    // The chooser starts among the user's own pictures (else documents, else the home folder), never in
    // the folder the program was started from.
    QString start = QDir::homePath();
    for (const QStandardPaths::StandardLocation where : {QStandardPaths::PicturesLocation, QStandardPaths::DocumentsLocation}) {
        const QString folder = QStandardPaths::writableLocation(where);
        // writableLocation can name a folder that does not exist yet, hence the check before it
        // replaces the home folder.
        if (!folder.isEmpty() && QDir(folder).exists()) {
            start = folder;
            break;
        }
    }
    arguments.insert(QStringLiteral("initialDirectory"), start);
    const engine::MethodResponse answer =
        co_await PlatformChannels::invoke(QStringLiteral("kavelo/file_selector"), QStringLiteral("openFile"), arguments);
    // A failed call and an empty path both end as none, so the caller cannot tell them apart.
    if (!answer.isSuccess())
        co_return std::nullopt;
    const QString path = answer.value.toString();
    if (path.isEmpty())
        co_return std::nullopt;
    co_return path;
}
