/*
 * Ties one line edit to a focus group and runs what Enter does in it. When the group signals a
 * change, the field asks again whether it is the last one and emits its action only if that
 * flipped. On Enter the submit step runs first; giving up the focus on the last field comes
 * second.
 */
#include "core/forms/form_focus_field.h"

#include "core/forms/form_focus_group.h"

FormFocusField::FormFocusField(QLineEdit *field, bool enabled, SubmitCallback onSubmitted, bool advanceOnSubmit,
                               FormFocusGroup *group)
    : QObject(field), _node(field), widget_(field), group_(group ? group : &FormFocusGroup::root()), enabled_(enabled),
      onSubmitted_(std::move(onSubmitted)), advanceOnSubmit_(advanceOnSubmit)
{
    _attach();
    connect(field, &QLineEdit::returnPressed, this, [this] {
        _handleSubmitted();
        _handleEditingComplete();
    });
}

FormFocusField::~FormFocusField()
{
    _detach();
}

void FormFocusField::_attach()
{
    if (!group_ || !_node)
        return;
    connect(group_, &FormFocusGroup::changed, this, &FormFocusField::_onChainChanged, Qt::UniqueConnection);
    // Enrolling comes first: a new member starts enabled, and setEnabled ignores a widget that is
    // not enrolled.
    group_->enrol(_node);
    group_->setEnabled(_node, enabled_);
}

void FormFocusField::_detach()
{
    if (group_) {
        disconnect(group_, nullptr, this, nullptr);
        if (widget_)
            group_->withdraw(widget_);
    }
}

void FormFocusField::setEnabled(bool enabled)
{
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    if (group_ && _node) {
        group_->setEnabled(_node, enabled);
        group_->enrol(_node);
    }
}

void FormFocusField::_onChainChanged()
{
    const bool last = group_ && _node ? group_->isLastField(_node) : false;
    if (last != isLast_) {
        isLast_ = last;
        emit actionChanged(action());
    }
}

void FormFocusField::_handleSubmitted()
{
    if (!_node)
        return;
    if (onSubmitted_)
        onSubmitted_(_node->text());
    // When no next field can take the focus, this one gives it up.
    if (advanceOnSubmit_ && _node && !advanceFormFocus(_node))
        submitFormFocus(_node);
}

void FormFocusField::_handleEditingComplete()
{
    if (_node && group_ && group_->isLastField(_node))
        _node->clearFocus();
}
