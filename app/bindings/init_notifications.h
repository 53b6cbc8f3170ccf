#pragma once

class Registry;

// Registry places 34-37: the notification feed, its controller, the group switches and the push topics.
void registerNotificationServices(Registry &registry);
// Hooks the push topics, the device token and the feed into sign-in, pharmacy choice, switch and
// sign-out, the foreground display, the launch tap and the header's bell.
void wireNotifications(Registry &registry);
