/*
 * Keeps the assistant's conversations and the open one's messages in observables, mirrors them to
 * a storage box and gets replies from GeminiService. Sending, resending and editing each change
 * the message list, save it and then meet in _dispatchToAi(), which sends the history up to the
 * asked message and then adds the reply or marks the message as failed. The open conversation is
 * worked on in memory; the messages of the others are read from storage when needed. Since the
 * user can switch or delete conversations while a request is out, the conversation id travels with
 * the request and is checked again when the answer arrives.
 */
#include "controllers/chat/ai_chat_controller.h"

#include "bindings/registry.h"
#include "core/cache/app_storage.h"
#include "core/localization/app_language.h"
#include "core/session/session_ticket.h"
#include "core/utils/clock.h"
#include "core/utils/json_qt.h"
#include "services/gemini_service.h"

#include <QPointer>

#include <algorithm>

namespace {

using Json = nlohmann::ordered_json;

// The title is stored with the conversation, so it stays in the language that was active when the
// conversation was created.
QString newConversationTitle() { return tx(u"محادثة جديدة", u"New conversation", u"Yeni konuşma"); }

QString systemPrompt()
{
    return tx(u"أنت خبير صيدلاني, أجب على التالي كأنك خبير في مجالك",
              u"You are a pharmaceutical expert. Answer the following as an expert in your field",
              u"Sen bir eczacılık uzmanısın. Aşağıdaki soruyu alanında uzman gibi cevapla");
}

// The texts are built anew for each request, so a failure is worded in the language active when
// the question was asked.
GeminiService::Texts requestTexts()
{
    GeminiService::Texts t;
    t.emptyReplyText = tx(u"لم أتمكن من الإجابة", u"I could not answer", u"Cevap veremedim");
    t.connectionErrorText = tx(u"حدث خطأ في الاتصال", u"Connection error", u"Bağlantı hatası");
    t.timeoutText = tx(u"انتهت مهلة الاتصال، حاول مرة أخرى", u"Connection timed out, try again",
                       u"Bağlantı zaman aşımına uğradı, tekrar deneyin");
    t.unexpectedErrorText = tx(u"حدث خطأ غير متوقع", u"An unexpected error occurred", u"Beklenmeyen bir hata oluştu");
    t.rateLimitText = tx(u"لقد تجاوزت عدد الطلبات المسموح بها. يرجى المحاولة مرة أخرى بعد قليل.",
                         u"You have exceeded the allowed number of requests. Please try again in a minute.",
                         u"İzin verilen istek sayısını aştınız. Lütfen biraz sonra tekrar deneyin.");
    return t;
}

// A stored list: JSON text (or, leniently, the array itself); anything else reads as no list.
std::optional<Json> storedArray(const StorageBox &box, const QString &key)
{
    const std::optional<Json> value = box.read(key);
    if (!value)
        return std::nullopt;
    std::optional<Json> array;
    // Lists written by encodeAll() come back through this branch, because they are stored as one
    // JSON string holding the array's text. The text "[]" gives an empty list, while "{}" parses
    // but counts as no list.
    if (value->is_string())
        array = JsonQt::parse(QString::fromStdString(value->get<std::string>()));
    else
        array = *value;
    if (!array || !array->is_array())
        return std::nullopt;
    return array;
}

template <typename T>
QList<T> readEach(const Json &array)
{
    QList<T> list;
    list.reserve(qsizetype(array.size()));
    for (const Json &element : array) {
        try {
            list << T::fromJson(element);
        } catch (const std::exception &) {
            // an element of another form is left out rather than losing the rest
        }
    }
    return list;
}

// The whole list as JSON text.
template <typename T>
Json encodeAll(const QList<T> &list)
{
    // The replace handler puts a substitute character where a string holds invalid UTF-8. With the
    // default handler, dump() would throw and the list would not be saved.
    Json array = Json::array();
    for (const T &item : list)
        array.push_back(item.toJson());
    return Json(array.dump(-1, ' ', false, Json::error_handler_t::replace));
}

int indexOfId(const QList<ChatMessage> &list, const QString &id)
{
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list[i].id == id)
            return int(i);
    return -1;
}

} // namespace

AiChatController::AiChatController(std::optional<StorageBox> box, QObject *parent)
    : QObject(parent), box_(box ? *box : AppStorage::box())
{
}

AiChatController &AiChatController::ensureRegistered()
{
    Registry &registry = Registry::instance();
    if (!registry.isRegistered<AiChatController>())
        registry.lazy<AiChatController>([](Registry &) { return std::make_unique<AiChatController>(); });
    return registry.put<AiChatController>();
}

void AiChatController::onInit()
{
    // Loading sorts by last update, so the first entry is the conversation used most recently.
    // With nothing stored no conversation is open, and the first message sent creates one.
    _loadConversations();
    if (!conversations.get().isEmpty())
        openConversation(conversations.get().first().id);
}

QString AiChatController::_freshId(qint64 ms, const std::function<bool(const QString &)> &taken)
{
    // With "1000" and "1001" taken, a start of 1000 gives "1002". Two items made in the same
    // millisecond therefore still get different ids.
    QString id = QString::number(ms);
    while (taken(id))
        id = QString::number(++ms);
    return id;
}

QString AiChatController::createNewConversation()
{
    // The id must be unique because it also names the storage key of the messages: two
    // conversations sharing an id would share one message list.
    const QList<ChatConversation> &list = conversations.get();
    const QString id = _freshId(Clock::nowMs(), [&list](const QString &candidate) {
        return std::any_of(list.begin(), list.end(), [&](const ChatConversation &c) { return c.id == candidate; });
    });
    const LocalInstant now = LocalInstant::now();
    conversations.mutableValue().prepend(ChatConversation{id, newConversationTitle(), now, now});
    conversations.refresh();
    _saveConversations();
    // Nothing is written for the messages yet. A conversation without a stored list reads as
    // empty, and its key appears when the first message is saved.
    currentConversationId.set(id);
    messages.mutableValue().clear();
    messages.refresh();
    return id;
}

void AiChatController::openOrCreateConversation()
{
    if (conversations.get().isEmpty())
        createNewConversation();
    else
        openConversation(conversations.get().first().id);
}

void AiChatController::openConversation(const QString &id)
{
    // The id is not checked against the list; one with nothing stored simply shows no messages.
    currentConversationId.set(id);
    _loadMessages(id);
}

QCoro::Task<void> AiChatController::sendMessage(QString text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        co_return;
    QString conversationId = currentConversationId.get().value_or(QString());
    // This has to come before the message is added, since createNewConversation() empties the
    // message list.
    if (!currentConversationId.get())
        conversationId = createNewConversation();
    const QList<ChatMessage> &list = messages.get();
    ChatMessage message;
    message.id = _freshId(Clock::nowMs(), [&list](const QString &candidate) { return indexOfId(list, candidate) >= 0; });
    message.text = trimmed;
    message.isUser = true;
    message.timestamp = LocalInstant::now();
    messages.mutableValue().append(message);
    messages.refresh();
    // The message must already be in the list, because the title is chosen by counting user
    // messages. The conversations are saved after this call so that the new title and time are
    // stored too.
    _updateConversationTitleAfterSend(conversationId, trimmed);
    _saveMessages(conversationId);
    _saveConversations();
    co_await _dispatchToAi(conversationId, message.id);
}

void AiChatController::_updateConversationTitleAfterSend(const QString &id, const QString &text)
{
    QList<ChatConversation> &list = conversations.mutableValue();
    auto it = std::find_if(list.begin(), list.end(), [&](const ChatConversation &c) { return c.id == id; });
    if (it == list.end())
        return;
    const auto &all = messages.get();
    const auto userMessages = std::count_if(all.begin(), all.end(), [](const ChatMessage &m) { return m.isUser; });
    // The first user message names the conversation. A text of 45 characters becomes its first 40
    // plus "...", while one of exactly 40 is kept whole; later messages leave the title alone.
    if (userMessages == 1)
        it->title = text.size() > kTitleLength ? text.left(kTitleLength) + QStringLiteral("...") : text;
    // The list in memory is not sorted again here; the new time decides the order at the next
    // load.
    it->updatedAt = LocalInstant::now();
    conversations.refresh();
}

// Both ids are taken by value so that the coroutine frame owns them while the request is out,
// whatever happens to the lists they came from.
QCoro::Task<void> AiChatController::_dispatchToAi(QString conversationId, QString messageId)
{
    QPointer<AiChatController> self(this);
    isLoading.set(true);
    try {
        const QList<ChatMessage> &list = messages.get();
        const int at = indexOfId(list, messageId);
        if (at < 0) {
            isLoading.set(false);
            co_return;
        }
        QList<AiChatTurn> history;
        // The history stops at the asked message, so anything after it is not sent. Earlier user
        // messages that failed are skipped, having had no answer: with A failed, B answered and C
        // asked, the request holds B, its reply and C.
        for (int i = 0; i <= at; ++i) {
            const ChatMessage &m = list[i];
            if (m.isUser && m.failed && i != at)
                continue;
            history << AiChatTurn{m.text, m.isUser};
        }
        // The ticket is taken before the await so that ended() can tell whether the session ended
        // while the request was out.
        const SessionTicket session;
        const AiChatResult result = co_await GeminiService::sendMessage(history, systemPrompt(), requestTexts());
        // This check must come first after the await, as everything below uses members.
        if (!self)
            co_return;
        if (session.ended()) {
            // The answer of a session that has ended goes into no conversation, shown or stored.
            isLoading.set(false);
            co_return;
        }

        // The answer belongs to the conversation it was asked in. When another one is open now, it
        // goes into that conversation's stored list; a conversation deleted meanwhile takes nothing.
        const bool open = currentConversationId.get() == conversationId;
        const auto &all = conversations.get();
        const bool exists = std::any_of(all.begin(), all.end(), [&](const ChatConversation &c) { return c.id == conversationId; });
        if (open || exists) {
            // The open conversation is taken from memory, and another one from storage. Either way
            // this is a copy, which is put back in one piece below.
            QList<ChatMessage> target = open ? messages.get() : storedMessages(conversationId);
            if (result.failed) {
                // The position is looked up again because the list may have changed during the
                // await. If the message is gone, there is nothing to mark.
                const int again = indexOfId(target, messageId);
                if (again >= 0)
                    target[again] = target[again].copyWith(true);
            } else {
                ChatMessage reply;
                reply.id = _freshId(Clock::nowMs() + 1, [&target](const QString &c) { return indexOfId(target, c) >= 0; });
                reply.text = result.text;
                reply.sources = result.sources;
                reply.isUser = false;
                reply.timestamp = LocalInstant::now();
                target.append(std::move(reply));
            }
            if (open) {
                messages.mutableValue() = std::move(target);
                messages.refresh();
                _saveMessages(conversationId);
            } else {
                _writeMessages(conversationId, target);
            }
        }
        isLoading.set(false);
    } catch (...) {
        // The loading flag would otherwise stay on after an exception. The exception itself goes
        // on to whoever awaits the send, resend or edit.
        if (self)
            self->isLoading.set(false);
        throw;
    }
}

int AiChatController::_openUserMessage(const QString &messageId) const
{
    if (!currentConversationId.get())
        return -1;
    const int at = indexOfId(messages.get(), messageId);
    return at >= 0 && messages.get()[at].isUser ? at : -1;
}

QCoro::Task<void> AiChatController::resendMessage(QString messageId)
{
    const int at = _openUserMessage(messageId);
    if (at < 0)
        co_return;
    // A position of 0 or more implies that a conversation is open, so the optional can be
    // dereferenced here without another check; editMessage() relies on the same rule.
    const QString open = *currentConversationId.get();
    QList<ChatMessage> &list = messages.mutableValue();
    // The old answer is removed so that the question can be answered again. For q1, a1, q2, a2,
    // resending q1 removes a1; a question followed directly by another user message, as after a
    // failure, loses nothing.
    if (at + 1 < list.size() && !list[at + 1].isUser)
        list.removeAt(at + 1);
    list[at] = list[at].copyWith(false);
    messages.refresh();
    _saveMessages(open);
    co_await _dispatchToAi(open, messageId);
}

QCoro::Task<void> AiChatController::editMessage(QString messageId, QString newText)
{
    const QString trimmed = newText.trimmed();
    if (trimmed.isEmpty())
        co_return;
    const int at = _openUserMessage(messageId);
    if (at < 0)
        co_return;
    const QString open = *currentConversationId.get();
    QList<ChatMessage> &list = messages.mutableValue();
    list[at] = list[at].copyWith(false, trimmed);
    // What followed was a reply to the old wording, so everything after the edited message goes:
    // editing q1 in q1, a1, q2, a2 leaves the new q1 alone. A resend, by contrast, removes at most
    // one reply.
    list.erase(list.begin() + at + 1, list.end());
    messages.refresh();
    _saveMessages(open);
    co_await _dispatchToAi(open, messageId);
}

void AiChatController::deleteConversation(const QString &id)
{
    QList<ChatConversation> &list = conversations.mutableValue();
    list.erase(std::remove_if(list.begin(), list.end(), [&](const ChatConversation &c) { return c.id == id; }), list.end());
    conversations.refresh();
    box_.remove(_messagesKey(id));
    _saveConversations();
    // Deleting a conversation that is not open leaves the view as it is. If the open one goes, the
    // first remaining one takes its place; with none left the id becomes empty, and the next
    // message sent starts a new conversation.
    if (currentConversationId.get() == id) {
        if (!list.isEmpty()) {
            openConversation(list.first().id);
        } else {
            currentConversationId.set(std::nullopt);
            messages.mutableValue().clear();
            messages.refresh();
        }
    }
}

QString AiChatController::_messagesKey(const QString &id) { return kMessagesKeyPrefix + id; }

void AiChatController::_loadConversations()
{
    const std::optional<Json> array = storedArray(box_, kConversationsKey);
    if (!array)
        return;
    QList<ChatConversation> list = readEach<ChatConversation>(*array);
    // Newest first, with the microseconds deciding between equal times. Entries equal in both keep
    // their stored order, as the sort is stable.
    std::stable_sort(list.begin(), list.end(), [](const ChatConversation &a, const ChatConversation &b) {
        return a.updatedAt.time != b.updatedAt.time ? a.updatedAt.time > b.updatedAt.time : a.updatedAt.micros > b.updatedAt.micros;
    });
    conversations.mutableValue() = std::move(list);
    conversations.refresh();
}

QList<ChatMessage> AiChatController::storedMessages(const QString &conversationId) const
{
    const std::optional<Json> array = storedArray(box_, _messagesKey(conversationId));
    return array ? readEach<ChatMessage>(*array) : QList<ChatMessage>();
}

void AiChatController::_loadMessages(const QString &id)
{
    messages.mutableValue() = storedMessages(id);
    messages.refresh();
}

void AiChatController::_saveConversations()
{
    box_.write(kConversationsKey, encodeAll(conversations.get()));
}

void AiChatController::_saveMessages(const QString &id) { _writeMessages(id, messages.get()); }

// The list is a parameter so that an answer can also be stored for a conversation that is not
// open. The stored list is replaced as a whole.
void AiChatController::_writeMessages(const QString &id, const QList<ChatMessage> &list)
{
    box_.write(_messagesKey(id), encodeAll(list));
}
