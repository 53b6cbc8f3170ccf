/*
 * Handles the tab actions, the invoice date choice and the keyboard input of the point-of-sale
 * screen. The tab data and the selected index live in state_; the methods here put the pickers,
 * confirmations and messages around its calls. The screen can be destroyed while a dialog is
 * awaited, so the coroutines hold a QPointer to it and test it before they touch state_ again.
 * Keys go either to the scanner wedge or to the hotkeys, which emit signals or move the focus, and
 * both first ask whether the live surface is in front.
 */
#include "views/pos/screens/point_of_sales_screen.h"
#include "views/pos/screens/point_of_sales_screen_helpers.h"

using namespace pos_screen;

// --- Tab operations ---

void PointOfSalesScreen::_onTabChanged(int index)
{
    state_->_onTabChanged(index);
}

void PointOfSalesScreen::_onAddTab()
{
    state_->_onAddTab(desktop());
}

QCoro::Task<void> PointOfSalesScreen::_onCopyCurrentTabToAnother()
{
    QPointer<PointOfSalesScreen> self(this);
    // The save comes first, so the test for data and the later copy both see the tab as it stands
    // after the save.
    state_->_saveCurrentTabData();
    if (!state_->currentTabHasData()) {
        co_await AppSnackBar::warning(tx(u"لا توجد بيانات للنسخ", u"No data to copy", u"Kopyalanacak veri yok"), std::nullopt, this);
        co_return;
    }
    const QList<int> destinations = state_->copyDestinations(desktop());
    if (destinations.isEmpty()) {
        co_await AppSnackBar::warning(tx(u"لا يوجد تبويب فارغ متاح", u"No empty tab available", u"Boş sekme yok"), std::nullopt, this);
        co_return;
    }
    const std::optional<int> chosen = co_await _showCopyDestinationPicker(destinations);
    // The screen is tested before the choice is used: it may be gone by now, and an empty choice
    // means that the user left the picker without a tab.
    if (!self || !chosen)
        co_return;
    _copyCurrentTabTo(*chosen);
}

// Resolves to the zero-based index of the tapped tab, or to none. The list is taken by value, so
// the coroutine keeps its own copy across the wait.
QCoro::Task<std::optional<int>> PointOfSalesScreen::_showCopyDestinationPicker(QList<int> destinations)
{
    auto *picker = new QWidget;
    picker->setObjectName(QStringLiteral("pos_copy_picker"));
    picker->setAttribute(Qt::WA_StyledBackground);
    // The rule is bound to the object name, so the background and the rounding do not spread to
    // the labels and buttons inside.
    picker->setStyleSheet(QStringLiteral("#pos_copy_picker { background: %1; border-radius: 16px; }").arg(ColorsManager::white().name()));
    auto *column = new QVBoxLayout(picker);
    column->setContentsMargins(16, 16, 16, 16);
    auto *title = new QLabel(tx(u"نسخ إلى تبويب", u"Copy to tab", u"Sekmeye kopyala"), picker);
    QFont f = title->font();
    f.setBold(true);
    f.setPixelSize(16);
    title->setFont(f);
    column->addWidget(title);
    column->addWidget(new QLabel(tx(u"اختر تبويباً فارغاً للنسخ إليه", u"Choose an empty destination tab", u"Boş bir hedef sekme seçin"), picker));
    auto *tiles = new QGridLayout;
    const QColor blue = ColorsManager::brandBlue();
    for (int i = 0; i < destinations.size(); ++i) {
        const int index = destinations[i];
        // Indexes count from 0 while the user sees numbers from 1: index 2 is shown as 3, and the
        // object name follows the shown number.
        auto *tile = new QPushButton(QString::number(index + 1), picker);
        tile->setObjectName(QStringLiteral("pos_copy_tile_%1").arg(index + 1));
        tile->setFixedSize(48, 48);
        tile->setStyleSheet(QStringLiteral("color: %1; border: 1px solid %1; border-radius: 10px; font-weight: bold;").arg(blue.name()));
        // The tile hands its index to the layer as the result, which resumes the co_await below.
        connect(tile, &QPushButton::clicked, tile, [tile, index] { ModalLayer::close(tile, index); });
        // Six tiles to a row: the eighth destination, i = 7, lands in row 1, column 1.
        tiles->addWidget(tile, i / 6, i % 6);
    }
    column->addLayout(tiles);
    auto *cancel = new QPushButton(cancelText(), picker);
    cancel->setObjectName(QStringLiteral("pos_copy_cancel"));
    connect(cancel, &QPushButton::clicked, cancel, [cancel] { ModalLayer::close(cancel); });
    column->addWidget(cancel, 0, Qt::AlignTrailing);
    ModalLayer::Options options;
    options.maxWidth = 420;
    options.margins = QMargins(16, 24, 16, 24);
    const QVariant result = co_await ModalLayer::open(this, picker, options);
    // Validity is tested and not the number, because 0 is the index of a real tab.
    if (!result.isValid())
        co_return std::nullopt;
    co_return result.toInt();
}

void PointOfSalesScreen::_copyCurrentTabTo(int index)
{
    state_->_copyCurrentTabTo(index);
    const QString n = QString::number(index + 1);
    const QString message = tx(QStringLiteral("تم النسخ إلى التبويب ") + n, QStringLiteral("Copied to tab ") + n,
                               n + QStringLiteral(". sekmeye kopyalandı"));
    // The message runs detached, so this plain function returns at once and does not wait for it
    // to go away.
    startDetached(AppSnackBar::success(doneText(), message, this), this);
}

QCoro::Task<void> PointOfSalesScreen::_onClearCurrentTabDraft()
{
    QPointer<PointOfSalesScreen> self(this);
    // Read once before the dialog, so the question and the success message name the same tab.
    // Index 0 is shown as 1.
    const QString n = QString::number(state_->selectedTabIndex + 1);
    ConfirmDialogArgs args;
    args.message = tx(QStringLiteral("هل تريد حذف بيانات التاب ") + n + QStringLiteral("؟"),
                      QStringLiteral("Do you want to delete tab ") + n + QStringLiteral(" data?"),
                      n + QStringLiteral(". sekme verilerini silmek istiyor musunuz?"));
    args.confirmText = deleteText();
    args.cancelText = cancelText();
    const bool confirmed =
        co_await AppConfirmDialog::show(this, ConfirmKind::danger, tx(u"حذف التاب الحالي", u"Delete current tab", u"Geçerli sekmeyi sil"), args);
    if (!self || !confirmed)
        co_return;
    state_->_clearCurrentTab();
    const QString message = tx(QStringLiteral("تم حذف بيانات التاب ") + n, QStringLiteral("Tab ") + n + QStringLiteral(" data deleted"),
                               n + QStringLiteral(". sekme verileri silindi"));
    startDetached(AppSnackBar::success(doneText(), message, this), this);
}

QCoro::Task<void> PointOfSalesScreen::_onClearAllTabsDraft()
{
    QPointer<PointOfSalesScreen> self(this);
    // Saved before the count, so that the number in the dialog includes what the save writes for
    // the open tab.
    state_->_saveCurrentTabData();
    const int count = state_->tabsWithDataCount();
    ConfirmDialogArgs args;
    args.message = tx(u"هل تريد حذف بيانات كل التابات؟", u"Do you want to delete all tabs data?", u"Tüm sekme verilerini silmek istiyor musunuz?")
                   + QLatin1Char('\n')
                   + tx(u"هذا الإجراء لا يمكن التراجع عنه.", u"This action cannot be undone.", u"Bu işlem geri alınamaz.");
    args.details = {ConfirmDetail{tx(u"تابات فيها أصناف", u"Tabs with items", u"Dolu sekmeler"), QString::number(count), count > 0}};
    args.confirmText = deleteText();
    args.cancelText = cancelText();
    const bool confirmed =
        co_await AppConfirmDialog::show(this, ConfirmKind::danger, tx(u"حذف كل البيانات", u"Delete all data", u"Tüm verileri sil"), args);
    if (!self || !confirmed)
        co_return;
    state_->clearAllTabs();
    // The confirmation has already returned, so a layer found here is another one still open over
    // the screen; it is finished too. Null means that none is open.
    if (ModalLayer *open = ModalLayer::topmost(this))
        open->finish();
    startDetached(AppSnackBar::success(doneText(), tx(u"تم حذف بيانات كل التابات", u"All tabs data deleted", u"Tüm sekme verileri silindi"), this),
                  this);
}

QCoro::Task<void> PointOfSalesScreen::_pickInvoiceDate()
{
    QPointer<PointOfSalesScreen> self(this);
    // Today is the latest day on offer and also the starting day when the tab has no invoice date
    // yet.
    const QDate today = Clock::now().date();
    const std::optional<QDateTime> current = state_->_currentTabInvoiceDate();
    const QDate start = current ? current->date() : today;
    const std::optional<QDate> chosen =
        co_await CustomCalenderWidget::showDialog(this, start, QDate(2000, 1, 1), today, primaryColor());
    // A day chosen after the screen was hidden is dropped, just as when the screen is gone or the
    // calendar was cancelled.
    if (!self || !chosen || !isVisible())
        co_return;
    state_->setInvoiceDay(*chosen);
}

// --- Keyboard ---

bool PointOfSalesScreen::_wedgeKey(const QKeyEvent &event)
{
    // Away from the live surface the key is left to others, and a partly collected burst is thrown
    // away so that it cannot join the next scan. The wedge may not exist yet, hence the null test.
    if (!_isLivePosSurface()) {
        if (wedge_)
            wedge_->reset();
        return false;
    }
    return wedge().handleKey(event);
}

// Knows "strip" and "pill"; a different name, such as the "price" of the hotkeys, gives the unit
// price field.
QLineEdit *PointOfSalesScreen::entryField(const QString &name) const
{
    if (name == QLatin1String("strip"))
        return stripField_;
    if (name == QLatin1String("pill"))
        return pillField_;
    return unitPriceField_;
}

void PointOfSalesScreen::_requestLastLineFocus(const QString &field)
{
    // The counter grows with each request, so asking twice for the same field gives two different
    // values and the second is not mistaken for the first.
    lastLineFocusRequest.set(LastLineFocusRequest{field, ++focusCounter_});
}

// Returns true when the key was used up and false to let it go on to the focused widget. The order
// matters: Space and Enter are settled first, then the letters.
bool PointOfSalesScreen::_handlePosHotkeys(const QKeyEvent &event)
{
    if (event.type() != QEvent::KeyPress || !isVisible() || !desktop() || !_isLivePosSurface())
        return false;
    QWidget *focus = QApplication::focusWidget();
    const bool entryFocused = focus && (focus == boxField_ || focus == stripField_ || focus == pillField_ || focus == unitPriceField_);
    const bool lastLineFocused = lastLineFocusedField.has_value();
    // Also true when the focus is on something that takes no text, such as a button.
    const bool noFieldFocused = !focus || !isTextInput(focus);
    const int key = event.key();
    if (key == Qt::Key_Space) {
        // In other text fields, such as a search box, Space must stay a typed character.
        if (entryFocused || noFieldFocused || lastLineFocused) {
            emit cameraScanRequested();
            return true;
        }
        return false;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (entryFocused) {
            emit addItemRequested();
            return true;
        }
        // Other text fields and the last cart line keep Enter for themselves.
        if (!noFieldFocused || lastLineFocused)
            return false;
        // With nothing chosen and only blanks in the item text, Enter means checkout, provided
        // that the cart has lines and no work is running. Otherwise it adds the item being
        // entered.
        if (!state_->selectedProduct && state_->entry.item.trimmed().isEmpty()) {
            if (state_->cart.isEmpty() || state_->busy)
                return false;
            emit checkoutRequested();
            return true;
        }
        emit addItemRequested();
        return true;
    }
    QString letter = event.text().toLower();
    // With Alt held some platforms give the key without its text.
    if (letter.isEmpty() && event.key() >= 0x20 && event.key() <= 0xFFFF)
        letter = QString(QChar(char16_t(event.key()))).toLower();
    // The Arabic letters share their keys with a, p and f on the usual Arabic layout, so the
    // shortcuts work without switching the keyboard language.
    QString target;
    if (letter == QLatin1String("a") || letter == QStringLiteral("ش"))
        target = QStringLiteral("strip");
    else if (letter == QLatin1String("p") || letter == QStringLiteral("ح"))
        target = QStringLiteral("pill");
    else if (letter == QLatin1String("f") || letter == QStringLiteral("ب"))
        target = QStringLiteral("price");
    if (target.isEmpty())
        return false;
    // A scanned code may hold these letters: they are not shortcuts while a burst runs.
    if (wedge_ && wedge_->inBurst())
        return false;
    if (entryFocused) {
        // A bare letter in a number field is a typing slip: it is refused at the field with its reason,
        // never taken as a jump that would put the next digits into another field. Alt with the letter
        // moves on.
        if (!(event.modifiers() & Qt::AltModifier))
            return false;
        // A missing or hidden target leaves the key unhandled, so the focus is never sent to a
        // field the user cannot see.
        QLineEdit *field = entryField(target);
        if (!field || !field->isVisible())
            return false;
        field->setFocus(Qt::ShortcutFocusReason);
        return true;
    }
    // Outside the entry fields the bare letter is enough, and it goes to the last cart line. An
    // empty cart has no such line, so the key passes on.
    if ((noFieldFocused || lastLineFocused) && !state_->cart.isEmpty()) {
        _requestLastLineFocus(target);
        return true;
    }
    return false;
}
