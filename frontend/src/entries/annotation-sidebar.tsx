import { startSidebarPage } from '../annotation/sidebar/sidebarPage';

startSidebarPage();
