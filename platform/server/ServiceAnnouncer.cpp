/*
 * Publishes one service over DNS-SD through the Avahi daemon, on a detached thread that runs
 * announce(). That function makes the poll loop and the client, and Avahi's callbacks do the rest:
 * onClient() adds the service once the daemon is running, and onGroup() records success or retries
 * under another name. Owner and thread share a State, which lives until both have let go of it.
 * Destroying the announcer only asks the loop to end; the withdrawal itself follows on the thread.
 */
#include "platform/server/ServiceAnnouncer.h"

#include <avahi-client/client.h>
#include <avahi-client/publish.h>
#include <avahi-common/alternative.h>
#include <avahi-common/error.h>
#include <avahi-common/malloc.h>
#include <avahi-common/simple-watch.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace server {

struct ServiceAnnouncer::State {
    std::string type;
    std::string name;
    std::uint16_t port = 0;

    // Guards `withdrawn` and `poll`, which the owner's thread and the announcing thread both use.
    std::mutex mutex;
    bool withdrawn = false;
    AvahiSimplePoll* poll = nullptr;  // while the thread runs its loop
    std::atomic<bool> published{false};

    AvahiEntryGroup* group = nullptr;  // the thread's own, like everything of Avahi
    std::string chosenName;
};

namespace {

using State = ServiceAnnouncer::State;

void addService(AvahiClient* client, State& state);

void onGroup(AvahiEntryGroup* group, AvahiEntryGroupState groupState, void* userdata) {
    auto& state = *static_cast<State*>(userdata);
    if (groupState == AVAHI_ENTRY_GROUP_ESTABLISHED) state.published = true;
    if (groupState == AVAHI_ENTRY_GROUP_COLLISION) {
        // Another machine has the name: take the daemon's next choice, as DNS-SD expects.
        char* alternative = avahi_alternative_service_name(state.chosenName.c_str());
        state.chosenName = alternative;
        avahi_free(alternative);
        // The group must be emptied before the service is added again under the new name.
        avahi_entry_group_reset(group);
        addService(avahi_entry_group_get_client(group), state);
    }
}

void addService(AvahiClient* client, State& state) {
    // One group is made and then reused, so when the daemon comes back after a reset the service
    // goes into the same group.
    if (!state.group) state.group = avahi_entry_group_new(client, onGroup, &state);
    if (!state.group) return;
    // Chosen once and kept, so a name picked after a collision survives a later reset of the
    // group.
    if (state.chosenName.empty()) {
        const char* host = avahi_client_get_host_name(client);
        state.chosenName = state.name.empty() ? (host ? host : "tovix") : state.name;
    }
    // Adding only fills the group; the commit is what asks the daemon to publish it, and onGroup()
    // hears the outcome.
    if (avahi_entry_group_add_service(state.group, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, AvahiPublishFlags(0),
                                      state.chosenName.c_str(), state.type.c_str(), "local", nullptr, state.port,
                                      nullptr) == 0)
        avahi_entry_group_commit(state.group);
}

void onClient(AvahiClient* client, AvahiClientState clientState, void* userdata) {
    auto& state = *static_cast<State*>(userdata);
    if (clientState == AVAHI_CLIENT_S_RUNNING) addService(client, state);
    if (clientState == AVAHI_CLIENT_S_COLLISION || clientState == AVAHI_CLIENT_S_REGISTERING) {
        state.published = false;
        // The host name is changing or in dispute, so the entries are taken back; onClient() adds
        // them again when the daemon reports running.
        if (state.group) avahi_entry_group_reset(state.group);
    }
    if (clientState == AVAHI_CLIENT_FAILURE) state.published = false;
}

void announce(const std::shared_ptr<State>& state) {
    AvahiSimplePoll* poll = avahi_simple_poll_new();
    if (!poll) return;
    int error = 0;
    // Avahi may call onClient() before this returns, which is why the callbacks work with the
    // client they are handed.
    AvahiClient* client = avahi_client_new(avahi_simple_poll_get(poll), AvahiClientFlags(0), onClient, state.get(), &error);
    bool run = false;
    if (client) {
        std::lock_guard lock(state->mutex);
        // Checked under the same lock that stores `poll`: either the destructor finds the loop and
        // makes it quit, or this thread finds `withdrawn` set and never enters it.
        run = !state->withdrawn;
        if (run) state->poll = poll;
    }
    if (run) {
        // A timeout of -1 sleeps until something happens; a nonzero result means the loop was told
        // to quit or failed.
        while (avahi_simple_poll_iterate(poll, -1) == 0) {
        }
        std::lock_guard lock(state->mutex);
        // Cleared under the lock before the poll is freed below, so the destructor cannot reach a
        // freed loop.
        state->poll = nullptr;
    }
    state->published = false;
    if (client) avahi_client_free(client);  // frees the entry group, which ends the publication
    avahi_simple_poll_free(poll);
}

}  // namespace

ServiceAnnouncer::ServiceAnnouncer(std::string type, std::string name, std::uint16_t port)
    : state_(std::make_shared<State>()) {
    // A type given in the fully qualified form loses its final dot: "_http._tcp." becomes
    // "_http._tcp".
    if (type.ends_with('.')) type.pop_back();
    state_->type = std::move(type);
    state_->name = std::move(name);
    state_->port = port;
    // The thread holds its own reference to the State, so it can finish after the announcer is
    // gone.
    std::thread([state = state_] { announce(state); }).detach();
}

ServiceAnnouncer::~ServiceAnnouncer() {
    std::lock_guard lock(state_->mutex);
    state_->withdrawn = true;
    if (state_->poll) avahi_simple_poll_quit(state_->poll);  // wakes the loop through its pipe
}

bool ServiceAnnouncer::isPublished() const { return state_->published; }

}  // namespace server
