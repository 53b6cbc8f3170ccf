// The assistant endpoint of the pharmacy server, played without a model: the suggested questions
// of the chat screen get fixed answers with sources, any other question an echo. One JSON answer
// per request, for a signed-in user, at most a set number of requests a minute per user.
#include "server_state.h"

#include <chrono>
#include <deque>

namespace standin {

namespace {

using httplib::Request;
using httplib::Response;

// One answer serves all its phrasings, so the reply text is the same English whichever language
// the question matched in.
struct ScriptedReply {
  std::vector<std::string> questions; // the suggestion in Arabic, English and Turkish
  std::string text;
  std::vector<std::string> sources;
};

// The list is built on the first call and shared by reference afterwards. It is const, so handlers
// on several threads can read it without a lock.
const std::vector<ScriptedReply> &scriptedReplies()
{
  static const std::vector<ScriptedReply> replies = {
      {{"ما هي التداخلات الدوائية؟", "What are drug interactions?", "İlaç etkileşimleri nedir?"},
       "A drug interaction is a change in how a medicine acts when it is taken with another medicine, a food, "
       "a drink or a supplement. It can weaken the effect, make it stronger, or cause side effects that neither "
       "product causes alone; warfarin with aspirin, for example, raises the risk of bleeding.\n\n"
       "Before dispensing, check the patient's full list of medicines, including over-the-counter and herbal "
       "products, in an interaction reference, and ask about kidney and liver function. When an interaction is "
       "found, adjust the dose, space the doses apart, or choose an alternative together with the prescriber.",
       {"https://www.example.org/drug-interactions", "https://drugs.example.com/info", "Stand-in formulary"}},
      {{"كيف أحسب جرعة الدواء؟", "How do I calculate drug dosage?", "İlaç dozunu nasıl hesaplarım?"},
       "Most doses are calculated from the patient's weight: multiply the dose per kilogram (for example "
       "15 mg/kg for paracetamol) by the weight in kilograms, then check that the result stays below the "
       "maximum single and daily dose. For liquids, divide the dose in milligrams by the strength in mg/mL to "
       "get the volume to give.\n\n"
       "Adjust for age and for kidney or liver impairment as the product's leaflet says, round to a measurable "
       "amount, and have a second person check calculations for children and for high-risk medicines.",
       {"https://www.example.org/dosage-calculation", "https://drugs.example.com/info", "Stand-in formulary"}},
      {{"ما بديل هذا الدواء؟", "What is an alternative to this drug?", "Bu ilacın alternatifi nedir?"},
       "An alternative is a product with the same active ingredient, strength and dosage form (a generic "
       "equivalent), or, when that is not available, another medicine of the same class that treats the same "
       "condition. Tell me the medicine's name and strength and I can suggest equivalents.\n\n"
       "A switch to a different active ingredient needs the prescriber's agreement; check allergies, the "
       "patient's other medicines and the dose conversion before dispensing.",
       {"https://www.example.org/drug-alternatives", "https://drugs.example.com/info", "Stand-in formulary"}},
  };
  return replies;
}

// Strips spaces, tabs and line ends from both ends and leaves inner whitespace alone. Blank input
// gives an empty string; without that early return, substr would get npos as its start and throw.
std::string trimmed(const std::string &s)
{
  const size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos)
    return {};
  // The + 1 turns the index of the last kept character into a length: for "  hi " a is 2 and the
  // last index is 3, so 2 characters are taken.
  return s.substr(a, s.find_last_not_of(" \t\r\n") - a + 1);
}

// Returns void so that handleChat can send the error and leave in one return statement. The
// message goes out twice: as the summary, and in an array under the field's name.
void invalid(Response &res, const std::string &field, const std::string &message)
{
  Json body = Json::object();
  body["message"] = message;
  body["errors"] = Json{{field, Json::array({message})}};
  sendJson(res, 422, body);
}

// Whether the user may ask again now; notes the request when so.
bool withinRate(Server::State &state, const std::string &userId)
{
  // The steady clock keeps the window right when the system time is changed.
  const auto now = std::chrono::steady_clock::now();
  // Held to the end of the function, because looking up the user, dropping old times and adding
  // the new one must be a single step. Otherwise two parallel requests could both take the last
  // free place.
  std::lock_guard lock(state.controlMutex);
  std::deque<std::chrono::steady_clock::time_point> &times = state.aiChatRequests[userId];
  // Times are appended in order, so the oldest is in front and the loop can stop at the first one
  // younger than a minute. With a limit of 2 and requests at 0 s and 30 s, one at 59 s is refused
  // and one at 60 s passes, since the first has just dropped out.
  while (!times.empty() && now - times.front() >= std::chrono::minutes(1))
    times.pop_front();
  // A refused request is not noted, so retrying does not lengthen the wait. A limit of 0 refuses
  // every request.
  if (int(times.size()) >= state.aiChatPerMinute)
    return false;
  times.push_back(now);
  return true;
}

// Checks run from sign-in through body shape to rate, and each failure ends the request. The rate
// check comes last because it notes the request, so malformed ones use up none of the user's
// quota.
void handleChat(Server::State &state, const Request &req, Response &res)
{
  const std::optional<std::string> userId = authenticate(state, req, res);
  if (!userId)
    return;
  const std::optional<Json> body = jsonBody(req, res);
  if (!body)
    return;
  // On a body that is valid JSON but no object, find gives end(), so an array is answered with 422
  // as well. The field is only checked and has no effect on the answer.
  const auto system = body->find("system");
  if (system == body->end() || !system->is_string())
    return invalid(res, "system", "The system field must be a string.");
  const auto messages = body->find("messages");
  if (messages == body->end() || !messages->is_array() || messages->empty() || messages->size() > 20)
    return invalid(res, "messages", "The messages field must hold between 1 and 20 items.");
  for (size_t i = 0; i < messages->size(); ++i) {
    const Json &m = (*messages)[i];
    const std::string field = "messages." + std::to_string(i);
    // The contains calls must come before the lookups: on a const Json, operator[] with a missing
    // key is undefined behaviour.
    if (!m.is_object() || !m.contains("role") || !m["role"].is_string() || !m.contains("text") || !m["text"].is_string())
      return invalid(res, field, "Each message needs a role and a text.");
    const std::string role = m["role"].get<std::string>();
    if (role != "user" && role != "assistant")
      return invalid(res, field + ".role", "The role must be user or assistant.");
  }
  // front() and back() rely on the checks above, which guarantee at least one message and a role
  // in each. A single user message passes as both first and last; the roles in between may come in
  // any order.
  if (messages->front()["role"] != "user" || messages->back()["role"] != "user")
    return invalid(res, "messages", "The first and the last message must be the user's.");
  if (!withinRate(state, *userId)) {
    sendJson(res, 429, Json{{"message", "Too Many Attempts."}});
    return;
  }

  // Only the last message decides the answer; earlier turns are validated and then ignored.
  const std::string question = trimmed(messages->back()["text"].get<std::string>());
  Json answer = Json::object();
  for (const ScriptedReply &reply : scriptedReplies()) {
    for (const std::string &q : reply.questions) {
      // The match is exact, byte for byte: a different case or a missing question mark leads to
      // the echo below.
      if (q == question) {
        answer["text"] = reply.text;
        answer["sources"] = reply.sources;
        sendJson(res, 200, answer);
        return;
      }
    }
  }
  answer["text"] = "Stand-in answer: " + question;
  answer["sources"] = Json::array({"https://www.example.org/drug-info", "Stand-in formulary"});
  sendJson(res, 200, answer);
}

} // namespace

// The handler keeps a copy of the pointer, so state must outlive the registered route. The prefix
// is read once, here; changing it later does not move the route.
void installAiChatRoutes(Server::State &state)
{
  Server::State *st = &state;
  state.rest.Post(state.options.restPrefix + "/v1/ai/chat", [st](const Request &req, Response &res) { handleChat(*st, req, res); });
}

} // namespace standin
