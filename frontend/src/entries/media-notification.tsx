import { EmptyPage } from './EmptyPage';
import { mountPage } from './mount';

mountPage(<EmptyPage name="media-notification" />, { showWindow: false });
